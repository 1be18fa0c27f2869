// SPDX-License-Identifier: MIT
// The hidden host window: owns the connection to the adapter, runs the sheet from its
// initialisation, follows plug events and shows the adapter's state.
#pragma once

#include "Dialog.h"

#include <cstdint>
#include <span>
#include <string_view>

class CHostDlg : public CDialog {
    Q_OBJECT
public:
    explicit CHostDlg(QWidget* pParent = nullptr);
    ~CHostDlg() override;

    // Applies the state to the five device buttons of the pages that have a window,
    // and to the sheet's caption.
    void ShowDeviceState(BOOL bEnable);

    // Hex conversions the pages call (HexHelpers.h).
    uint8_t HexCharToNibble(char c);
    char* HexStrToBytes(std::span<char> area, uint32_t count);
    uint32_t HexStrToUInt(std::string_view text);

    // A plug event: 3 attached, 0 removed.
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;

    uint32_t m_nDevIndex = 0;
    BOOL m_bOpen = FALSE;

protected:
    BOOL OnInitDialog() override;
    // The window over which the box of a failed open is shown.
    QWidget* FailedOpenBoxOwner() const;
    void OnDestroy() override;
};

// The notify routine handed to the library; runs on the library's thread.
void DeviceNotifyProc(uint32_t eventCode);
