// SPDX-License-Identifier: MIT
// Message boxes and the application object.
#include "AfxLite.h"

#include "MessageBoxGate.h"

#include <QApplication>

namespace {
// Each CWinApp registers itself here when it is constructed; the most recently constructed one is
// what AfxGetApp returns.
CWinApp* g_pApp = nullptr;
}

int AfxShowMessage(QWidget* owner, const QString& text, const QString& caption, UINT type) {
    // Only MB_ICONERROR selects an icon; every box has a single OK button, whatever else type
    // holds.
    const auto icon = (type & MB_ICONERROR) ? QMessageBox::Critical : QMessageBox::NoIcon;
    return showMessageBox(owner, text, caption, icon, QMessageBox::Ok);
}

CWinApp::CWinApp() {
    g_pApp = this;
}

CWinApp::~CWinApp() {
    // Cleared only while it still points at this object, so destroying an older application object
    // does not erase a newer one's registration.
    if (g_pApp == this)
        g_pApp = nullptr;
}

void CWinApp::OnHelp() {
    if (!m_strHelpText.isEmpty())
        AfxShowMessage(QApplication::activeWindow(), m_strHelpText, m_strHelpTitle, MB_OK);
}

CWinApp* AfxGetApp() {
    return g_pApp;
}
