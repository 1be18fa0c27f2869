// SPDX-License-Identifier: MIT
// The program's property sheet.
#include "CtrlSheet.h"

CCtrlSheet::CCtrlSheet(const QString& caption, QWidget* pParentWnd, UINT iSelectPage)
    : CPropertySheet(caption, pParentWnd, iSelectPage) {
    setObjectName(QStringLiteral("CCtrlSheet"));
}
