// SPDX-License-Identifier: MIT
// The application object and the program-wide objects, built in this order before main.
#include "DemoApp.h"

#include "CtrlSheet.h"
#include "DemoGlobals.h"
#include "EeprPage.h"
#include "HostDlg.h"
#include "I2CSPage.h"
#include "OtherPage.h"

#include <cstdio>

// Objects at namespace scope in one file are built in the order they are defined here: the
// application first, then the three pages in sheet order. g_pSheet and g_hNotifyWnd start null.
CDemoApp theApp;
COtherPage g_pageOther;
CI2CSPage g_pageI2CS;
CEeprPage g_pageEepr;
CCtrlSheet* g_pSheet = nullptr;
std::atomic<QObject*> g_hNotifyWnd{nullptr};

CDemoApp::CDemoApp() {
    m_strHelpTitle = QStringLiteral("Parvex");
    m_strHelpText = QStringLiteral("在各页输入十六进制的地址、长度和数据，再按 Read 或 Write。\n"
                                   "读出的数据以两位十六进制数一组显示。\n"
                                   "设备插上时这些按钮可用，拔出时变灰。");
}

BOOL CDemoApp::InitInstance() {
    CHostDlg dlg;
    // The dialog lives in this stack frame, so m_pMainWnd is cleared as soon as DoModal returns,
    // before the dialog is destroyed.
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

bool AnsiTextReady(const char* codePage) {
    const QString problem = AnsiCodePageProblem(codePage);
    // An empty problem text means the code page converts. Otherwise the text goes to stderr as
    // well as into a box with no owner window.
    if (problem.isEmpty())
        return true;
    std::fprintf(stderr, "Parvex: %s\n", problem.toLocal8Bit().constData());
    AfxShowMessage(nullptr, problem, QStringLiteral("Parvex"), MB_ICONERROR);
    return false;
}
