// SPDX-License-Identifier: MIT
// The application object: runs the hidden host, whose initialisation is the whole run.
#pragma once

#include "AfxLite.h"
#include "AnsiText.h"

class CDemoApp : public CWinApp {
public:
    CDemoApp();
    // Runs the program; always FALSE, so that the program ends when it returns.
    BOOL InitInstance() override;
};

extern CDemoApp theApp;

// Whether the field texts convert to and from codePage. If they do not, says what is
// missing on stderr and in an error box, and the program must not go on: every field
// would read as empty.
bool AnsiTextReady(const char* codePage = kAnsiCodePage);
