// SPDX-License-Identifier: MIT
// What the three pages share: the pointer to the host that holds the connection, and
// the initialisation that applies the adapter's current state when a page is first shown.
#pragma once

#include "PropertyPage.h"

class CHostDlg;

class CDevicePage : public CPropertyPage {
public:
    using CPropertyPage::CPropertyPage;

    CHostDlg* m_pHost = nullptr; // set by the host before the sheet is shown

protected:
    BOOL OnInitDialog() override;
    // Message boxes of the pages all carry the program's name.
    int MessageBox(const QString& text, UINT nType);
};
