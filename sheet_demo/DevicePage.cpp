// SPDX-License-Identifier: MIT
// The pages' shared initialisation.
#include "DevicePage.h"

#include "HostDlg.h"

BOOL CDevicePage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // A page's window can be created after the last plug event, so its device buttons take the
    // host's current state here instead of waiting for the next event.
    m_pHost->ShowDeviceState(m_pHost->m_bOpen);
    return TRUE;
}

int CDevicePage::MessageBox(const QString& text, UINT nType) {
    return CPropertyPage::MessageBox(text, QStringLiteral("Parvex"), nType);
}
