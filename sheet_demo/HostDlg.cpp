// SPDX-License-Identifier: MIT
// The host window: start-up, plug events, shut-down.
#include "HostDlg.h"

#include "CtrlSheet.h"
#include "DemoGlobals.h"
#include "DemoTemplates.h"
#include "DeviceAdapter.h"
#include "EeprPage.h"
#include "HexHelpers.h"
#include "I2CSPage.h"
#include "OtherPage.h"
#include "resource.h"

#include <QCoreApplication>

CHostDlg::CHostDlg(QWidget* pParent) : CDialog(HostTemplate(), pParent) {
    setObjectName(QStringLiteral("CHostDlg"));
    // Caption bar and modal frame, no system menu.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

CHostDlg::~CHostDlg() {
    // The window is gone: posts to it go nowhere from now on.
    QObject* self = this;
    g_hNotifyWnd.compare_exchange_strong(self, nullptr);
}

BOOL CHostDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_nDevIndex = 0;
    m_bOpen = DemoAdapter().Corvane_OpenDevice(m_nDevIndex) != CORVANE_INVALID_HANDLE;

    g_pSheet = new CCtrlSheet(QStringLiteral("Parvex"), nullptr, 0);
    g_pageOther.m_pHost = this;
    g_pageI2CS.m_pHost = this;
    g_pageEepr.m_pHost = this;
    g_pSheet->AddPage(&g_pageOther);
    g_pSheet->AddPage(&g_pageI2CS);
    g_pSheet->AddPage(&g_pageEepr);

    g_hNotifyWnd.store(this);
    DemoAdapter().Corvane_SetDeviceNotify(m_nDevIndex, nullptr, DeviceNotifyProc);

    g_pSheet->DoModal();
    // Nothing uses the sheet after its run; its pages lose their windows with it.
    delete g_pSheet;
    g_pSheet = nullptr;

    OnOK();
    return TRUE;
}

void CHostDlg::OnDestroy() {
    DemoAdapter().Corvane_CloseDevice(m_nDevIndex);
    m_bOpen = FALSE;
    DemoAdapter().Corvane_SetDeviceNotify(m_nDevIndex, nullptr, nullptr);
    CDialog::OnDestroy();
}

void CHostDlg::OnKeyUp(UINT nChar, UINT, UINT) {
    if (nChar == CORVANE_EVENT_ATTACHED) {
        if (DemoAdapter().Corvane_OpenDevice(m_nDevIndex) != CORVANE_INVALID_HANDLE) {
            m_bOpen = TRUE;
            ShowDeviceState(TRUE);
        } else {
            // The flag drops before the box: a plug event handled inside the box's own
            // loop then has the last word instead of being overwritten when it closes.
            m_bOpen = FALSE;
            AfxShowMessage(FailedOpenBoxOwner(), QStringLiteral("打开设备失败!"),
                           QStringLiteral("Parvex"), MB_ICONERROR);
            ShowDeviceState(m_bOpen);
        }
    } else if (nChar == CORVANE_EVENT_REMOVED) {
        DemoAdapter().Corvane_CloseDevice(m_nDevIndex);
        m_bOpen = FALSE;
        ShowDeviceState(FALSE);
    } else {
        ShowDeviceState(m_bOpen);
    }
}

QWidget* CHostDlg::FailedOpenBoxOwner() const {
    // The host is never shown, so a box it owned would be centred over a window that sits
    // unseen at the screen's corner. The sheet the user looks at takes the box instead;
    // before and after the sheet's run the box has no owner and is centred on the screen.
    if (g_pSheet && g_pSheet->isVisible())
        return g_pSheet;
    return nullptr;
}

void CHostDlg::ShowDeviceState(BOOL bEnable) {
    struct DeviceButton {
        CPropertyPage* page;
        int id;
    };
    const DeviceButton buttons[] = {
        {&g_pageI2CS, IDC_STREAM_RW},  {&g_pageEepr, IDC_EEPR_WRITE},  {&g_pageEepr, IDC_EEPR_READ},
        {&g_pageOther, IDC_BYTE_READ}, {&g_pageOther, IDC_BYTE_WRITE},
    };
    for (const DeviceButton& b : buttons) {
        // A page whose window does not exist yet has no controls to change.
        if (QWidget* control = b.page->GetDlgItem(b.id))
            control->setEnabled(bEnable != FALSE);
    }
    if (g_pSheet) {
        g_pSheet->SetWindowText(bEnable ? QStringLiteral("Parvex **设备已插上")
                                        : QStringLiteral("Parvex **设备已拔出"));
    }
}

uint8_t CHostDlg::HexCharToNibble(char c) {
    return ::HexCharToNibble(c);
}

char* CHostDlg::HexStrToBytes(std::span<char> area, uint32_t count) {
    return ::HexStrToBytes(area, count);
}

uint32_t CHostDlg::HexStrToUInt(std::string_view text) {
    return ::HexStrToUInt(text);
}

void DeviceNotifyProc(uint32_t eventCode) {
    if (QObject* target = g_hNotifyWnd.load())
        QCoreApplication::postEvent(target, new KeyUpEvent(eventCode));
}
