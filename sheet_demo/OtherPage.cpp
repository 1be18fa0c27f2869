// SPDX-License-Identifier: MIT
// The single-byte I2C page's handlers.
#include "OtherPage.h"

#include "AnsiText.h"
#include "DemoTemplates.h"
#include "DeviceAdapter.h"
#include "HostDlg.h"
#include "resource.h"

#include <array>
#include <cstdio>

// The device address field starts at "50" hex.
COtherPage::COtherPage() : CDevicePage(OtherTemplate()), m_strDevAddr(QStringLiteral("50")) {}

void COtherPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_BYTE_DATA, m_strData);
    // Each field holds at most two hex digits, one byte.
    DDV_MaxChars(pDX, m_strData, 2);
    DDX_Text(pDX, IDC_CELL_ADDR, m_strCellAddr);
    DDV_MaxChars(pDX, m_strCellAddr, 2);
    DDX_Text(pDX, IDC_DEV_ADDR, m_strDevAddr);
    DDV_MaxChars(pDX, m_strDevAddr, 2);
}

void COtherPage::OnCommand(int nID) {
    if (nID == IDC_BYTE_READ)
        OnRead();
    else if (nID == IDC_BYTE_WRITE)
        OnWrite();
}

// One digit is the value alone, "5" gives 5; two digits give high and low halves, "A5" gives 165.
// A non-hex character counts as 0, so "G1" gives 1; any other length gives 0.
uint8_t COtherPage::ByteFromHex(const std::string& text) {
    if (text.size() == 1)
        return m_pHost->HexCharToNibble(text[0]);
    if (text.size() == 2)
        return static_cast<uint8_t>(m_pHost->HexCharToNibble(text[0]) * 16 +
                                    m_pHost->HexCharToNibble(text[1]));
    return 0;
}

void COtherPage::OnRead() {
    UpdateData(TRUE);
    const std::string cell = ToAnsi(m_strCellAddr);
    const std::string dev = ToAnsi(m_strDevAddr);
    // The empty checks come before the length check, so a missing cell address is reported ahead
    // of an over-long device address.
    if (cell.empty()) {
        MessageBox(QStringLiteral("请输入数据单元地址"), MB_OK);
        return;
    }
    if (dev.empty()) {
        MessageBox(QStringLiteral("请输入设备地址"), MB_OK);
        return;
    }
    if (cell.size() > 2 || dev.size() > 2) {
        MessageBox(QStringLiteral("设备地址和数据单元地址都应不大于十六进制FFH"), MB_OK);
        return;
    }
    const uint8_t cellAddr = ByteFromHex(cell);
    const uint8_t devAddr = ByteFromHex(dev);
    // The open flag is checked only after the input has been validated, so input mistakes are
    // reported even while nothing is plugged in.
    if (!m_pHost->m_bOpen) {
        MessageBox(QStringLiteral("设备未打开！"), MB_ICONERROR);
        UpdateData(FALSE);
        return;
    }
    uint8_t byte = 0;
    // The device address comes before the cell address in the call; the byte read is stored in
    // byte.
    if (!DemoAdapter().Corvane_ReadI2C(m_pHost->m_nDevIndex, devAddr, cellAddr, &byte)) {
        MessageBox(QStringLiteral("I2C读数据失败！"), MB_ICONERROR);
        UpdateData(FALSE);
        return;
    }
    // Blank-padded, not zero-padded: 05H shows as " 5".
    std::array<char, 8> text{};
    // A byte gives at most two digits, so the 8-byte buffer always holds the text and its
    // terminating zero.
    std::snprintf(text.data(), text.size(), "%2X", static_cast<unsigned>(byte));
    m_strData = FromAnsi(text.data());
    UpdateData(FALSE);
}

void COtherPage::OnWrite() {
    UpdateData(TRUE);
    const std::string cell = ToAnsi(m_strCellAddr);
    const std::string dev = ToAnsi(m_strDevAddr);
    const std::string data = ToAnsi(m_strData);
    // A write needs all three fields; any empty one gives a single combined message.
    if (cell.empty() || dev.empty() || data.empty()) {
        MessageBox(QStringLiteral("请输入设备地址、数据单元地址和数据"), MB_OK);
        return;
    }
    if (cell.size() > 2 || dev.size() > 2 || data.size() > 2) {
        MessageBox(QStringLiteral("设备地址、数据单元地址和待写入数据都应不大于十六进制FFH"),
                   MB_OK);
        return;
    }
    // Each field is now one or two characters long, which ByteFromHex turns into one byte.
    const uint8_t cellAddr = ByteFromHex(cell);
    const uint8_t devAddr = ByteFromHex(dev);
    const uint8_t value = ByteFromHex(data);
    if (!m_pHost->m_bOpen) {
        MessageBox(QStringLiteral("设备未打开！"), MB_ICONERROR);
        return;
    }
    // The fields keep what was typed, whatever the outcome.
    if (DemoAdapter().Corvane_WriteI2C(m_pHost->m_nDevIndex, devAddr, cellAddr, value))
        MessageBox(QStringLiteral("I2C写数据成功！"), MB_OK);
    else
        MessageBox(QStringLiteral("I2C写数据失败！"), MB_ICONERROR);
}
