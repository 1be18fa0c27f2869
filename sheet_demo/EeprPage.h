// SPDX-License-Identifier: MIT
// The EEPROM page: block writes and reads for the whole 24 series, the chip type picked
// with thirteen radio buttons.
#pragma once

#include "DevicePage.h"

#include <cstdint>

class CEeprPage : public CDevicePage {
public:
    CEeprPage();

    QString m_strReadAddr;  // control 146
    QString m_strReadData;  // control 148
    QString m_strReadLen;   // control 147
    QString m_strWriteAddr; // control 143
    QString m_strWriteData; // control 145
    QString m_strWriteLen;  // control 144
    int m_nEepromType = 0;  // index of the checked type button, 0 (24C01) to 12 (24C4096)

    void OnWrite();
    void OnRead();
    // The EEPROM type number of a radio index; anything but 0..12 is 24C01.
    uint32_t GetEepromType(int nIndex) const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCommand(int nID) override;
};
