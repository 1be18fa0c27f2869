// SPDX-License-Identifier: MIT
// The program's property sheet: the three pages under one caption that shows the
// adapter's state.
#pragma once

#include "PropertySheet.h"

class CCtrlSheet : public CPropertySheet {
    Q_OBJECT
public:
    CCtrlSheet(const QString& caption, QWidget* pParentWnd = nullptr, UINT iSelectPage = 0);
};
