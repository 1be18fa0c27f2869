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

CDemoApp theApp;
COtherPage g_pageOther;
CI2CSPage g_pageI2CS;
CEeprPage g_pageEepr;
CCtrlSheet* g_pSheet = nullptr;
std::atomic<QObject*> g_hNotifyWnd{nullptr};

BOOL CDemoApp::InitInstance() {
    CHostDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

bool AnsiTextReady(const char* codePage) {
    const QString problem = AnsiCodePageProblem(codePage);
    if (problem.isEmpty())
        return true;
    std::fprintf(stderr, "Parvex: %s\n", problem.toLocal8Bit().constData());
    AfxShowMessage(nullptr, problem, QStringLiteral("Parvex"), MB_ICONERROR);
    return false;
}
