// SPDX-License-Identifier: MIT
// The I2C stream page: one button writes a number of bytes and then reads a number of
// bytes in one stream transfer.
#pragma once

#include "DevicePage.h"

class CI2CSPage : public CDevicePage {
public:
    CI2CSPage();

    QString m_strReadData;  // control 123
    QString m_strWriteData; // control 140
    QString m_strReadLen;   // control 116
    QString m_strWriteLen;  // control 139

    void OnReadWrite();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCommand(int nID) override;
};
