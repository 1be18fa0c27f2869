// SPDX-License-Identifier: MIT
// The single-byte I2C page: reads or writes one byte at one cell of a small EEPROM.
#pragma once

#include "DevicePage.h"

#include <cstdint>
#include <string>

class COtherPage : public CDevicePage {
public:
    COtherPage();

    QString m_strData;     // control 121
    QString m_strCellAddr; // control 114
    QString m_strDevAddr;  // control 113

    void OnRead();
    void OnWrite();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCommand(int nID) override;

private:
    uint8_t ByteFromHex(const std::string& text);
};
