// SPDX-License-Identifier: MIT
// The application object: runs the hidden host, whose initialisation is the whole run.
#pragma once

#include "AfxLite.h"

class CDemoApp : public CWinApp {
public:
    CDemoApp() = default;
    // Runs the program; always FALSE, so that the program ends when it returns.
    BOOL InitInstance() override;
};

extern CDemoApp theApp;
