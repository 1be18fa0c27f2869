// SPDX-License-Identifier: MIT
// The windows the handler figures drive.
#include "Rigs.h"

#include "BenchSupport.h"
#include "CorvaneX.h"
#include "DemoGlobals.h"
#include "EeprPage.h"
#include "HostDlg.h"
#include "I2CSPage.h"

#include <QCoreApplication>

#include <memory>

namespace bench {

namespace {

struct TabsRig {
    frmMain form;
    TabsRig() {
        // Form_Load runs before show, and the events are processed so that the form is laid out
        // and drawn before any figure.
        form.Form_Load();
        form.show();
        QCoreApplication::processEvents();
    }
    ~TabsRig() { form.close(); } // its Unload: notify routine off, adapter closed
};

struct SheetRig {
    CHostDlg host;
    QWidget streamWindow;
    QWidget eepromWindow;
    SheetRig() {
        // Both global pages are pointed at this host before the attach event, so they find it when
        // they are created.
        host.m_nDevIndex = 0;
        g_pageI2CS.m_pHost = &host;
        g_pageEepr.m_pHost = &host;
        host.OnKeyUp(CORVANE_EVENT_ATTACHED, 0, 0);
        g_pageI2CS.Create(&streamWindow);
        g_pageEepr.Create(&eepromWindow);
        streamWindow.resize(DialogSizePx(g_pageI2CS.Template()));
        eepromWindow.resize(DialogSizePx(g_pageEepr.Template()));
        streamWindow.show();
        eepromWindow.show();
        QCoreApplication::processEvents();
    }
};

// Made on first use and destroyed only by shutDownRigs.
std::unique_ptr<TabsRig> tabsRig;
std::unique_ptr<SheetRig> sheetRig;

} // namespace

frmMain& tabsForm() {
    if (!tabsRig)
        tabsRig = std::make_unique<TabsRig>();
    return tabsRig->form;
}

void makeSheetPages() {
    if (!sheetRig)
        sheetRig = std::make_unique<SheetRig>();
}

// Must run before the application object goes, since the rigs own widgets.
void shutDownRigs() {
    tabsRig.reset();
    sheetRig.reset();
}

} // namespace bench
