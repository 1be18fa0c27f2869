// SPDX-License-Identifier: MIT
// Message boxes and the application object.
#include "AfxLite.h"

#include "MessageBoxGate.h"

#include <QApplication>

namespace {
// The single application object, set by the CWinApp constructor; it stays null until one is built
// and again after that one is destroyed.
CWinApp* g_pApp = nullptr;
}

// Only MB_ICONERROR picks an icon, and every other bit of type is ignored, so each box has just an
// Ok button.
int AfxShowMessage(QWidget* owner, const QString& text, const QString& caption, UINT type) {
    const auto icon = (type & MB_ICONERROR) ? QMessageBox::Critical : QMessageBox::NoIcon;
    return showMessageBox(owner, text, caption, icon, QMessageBox::Ok);
}

CWinApp::CWinApp() {
    g_pApp = this;
}

// It is cleared only while it still names this object, so destroying an older application leaves a
// newer one reachable.
CWinApp::~CWinApp() {
    if (g_pApp == this)
        g_pApp = nullptr;
}

void CWinApp::OnHelp() {
    AfxShowMessage(QApplication::activeWindow(),
                   QStringLiteral("在各页输入十六进制的地址、长度和数据，再按 Read 或 Write。\n"
                                  "读出的数据以两位十六进制数一组显示。\n"
                                  "设备插上时这些按钮可用，拔出时变灰。"),
                   QStringLiteral("Parvex"), MB_OK);
}

CWinApp* AfxGetApp() {
    return g_pApp;
}
