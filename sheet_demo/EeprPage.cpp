// SPDX-License-Identifier: MIT
// The EEPROM page's handlers.
#include "EeprPage.h"

#include "AnsiText.h"
#include "DemoTemplates.h"
#include "DeviceAdapter.h"
#include "HostDlg.h"
#include "PageBuffers.h"
#include "resource.h"

#include <algorithm>
#include <array>
#include <cstring>

CEeprPage::CEeprPage() : CDevicePage(EeprTemplate()) {}

void CEeprPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_EEPR_READ_ADDR, m_strReadAddr);
    // At most six hex digits of address and eight of length are accepted; eight digits already
    // cover a full 32-bit value.
    DDV_MaxChars(pDX, m_strReadAddr, 6);
    DDX_Text(pDX, IDC_EEPR_READ_DATA, m_strReadData);
    DDX_Text(pDX, IDC_EEPR_READ_LEN, m_strReadLen);
    DDV_MaxChars(pDX, m_strReadLen, 8);
    DDX_Text(pDX, IDC_EEPR_WRITE_ADDR, m_strWriteAddr);
    DDV_MaxChars(pDX, m_strWriteAddr, 6);
    DDX_Text(pDX, IDC_EEPR_WRITE_DATA, m_strWriteData);
    DDX_Text(pDX, IDC_EEPR_WRITE_LEN, m_strWriteLen);
    DDV_MaxChars(pDX, m_strWriteLen, 8);
    // The checked button of the group that starts at IDC_EEPR_24C01 becomes an index counted from
    // that button, which GetEepromType turns into a type number.
    DDX_Radio(pDX, IDC_EEPR_24C01, m_nEepromType);
}

void CEeprPage::OnCommand(int nID) {
    if (nID == IDC_EEPR_WRITE)
        OnWrite();
    else if (nID == IDC_EEPR_READ)
        OnRead();
}

uint32_t CEeprPage::GetEepromType(int nIndex) const {
    // The radio index is the library's type number itself; any index outside the type count, a
    // negative one included, falls back to 24C01.
    if (nIndex >= 0 && nIndex < CORVANE_EEPROM_TYPE_COUNT)
        return static_cast<uint32_t>(nIndex);
    return CORVANE_24C01;
}

void CEeprPage::OnWrite() {
    std::array<char, kPageHexTextSize> hexText{};
    std::array<uint8_t, kPageByteBufferSize> data{};

    UpdateData(TRUE);
    uint32_t length = m_pHost->HexStrToUInt(ToAnsi(m_strWriteLen));
    if (m_strWriteAddr.isEmpty() || m_strWriteLen.isEmpty()) {
        MessageBox(QStringLiteral("请输入数据单元地址,长度"), MB_OK);
        return;
    }
    // Only the data typed is written, and no more than the buffers hold.
    const std::string writeData = ToAnsi(m_strWriteData);
    // Two hex characters make one byte, so an odd trailing digit is dropped: with length "10" and
    // data "A1B2C" typed, typedBytes is 2 and only 2 bytes are written.
    const size_t typedBytes = writeData.size() / 2;
    if (length > typedBytes)
        length = static_cast<uint32_t>(typedBytes);
    length = std::min(length, kPageMaxLength);

    // 2 * length is at most the typed size and at most 8190, so both the source string and hexText
    // hold every character copied.
    std::memcpy(hexText.data(), writeData.data(), 2 * size_t{length});
    m_pHost->HexStrToBytes(hexText, 2 * length);
    // HexStrToBytes leaves the converted bytes at the front of hexText, so the first length bytes
    // are the data to write.
    std::memcpy(data.data(), hexText.data(), length);

    const uint32_t startAddress = m_pHost->HexStrToUInt(ToAnsi(m_strWriteAddr));
    // The adapter state is checked only after the input is parsed, so input mistakes are reported
    // even while nothing is plugged in.
    if (!m_pHost->m_bOpen) {
        MessageBox(QStringLiteral("设备未打开！"), MB_ICONERROR);
        UpdateData(FALSE);
        return;
    }
    if (!DemoAdapter().Corvane_WriteEEPROM(m_pHost->m_nDevIndex, GetEepromType(m_nEepromType),
                                           startAddress, length, data.data())) {
        // The one failure text of the page serves the write too.
        MessageBox(QStringLiteral("读E2PROM数据失败！"), MB_ICONERROR);
        // A failed write reports zero bytes back in the length field.
        length = 0;
    }
    // The field shows the length actually written, in upper-case hex: a request cut to 4095 bytes
    // shows "FFF".
    m_strWriteLen = QString::asprintf("%X", length);
    UpdateData(FALSE);
}

void CEeprPage::OnRead() {
    std::array<uint8_t, kPageByteBufferSize> data{};
    // Left uninitialised on purpose: FormatHexBytes always writes a terminating zero into a
    // non-empty output area.
    std::array<char, kPageOutputTextSize> outputText;

    UpdateData(TRUE);
    uint32_t length = m_pHost->HexStrToUInt(ToAnsi(m_strReadLen));
    if (m_strReadAddr.isEmpty()) {
        MessageBox(QStringLiteral("请输入数据单元地址,长度"), MB_OK);
        return;
    }
    // No more than the buffers hold.
    length = std::min(length, kPageMaxLength);
    const uint32_t startAddress = m_pHost->HexStrToUInt(ToAnsi(m_strReadAddr));
    if (!m_pHost->m_bOpen) {
        MessageBox(QStringLiteral("设备未打开！"), MB_ICONERROR);
        UpdateData(FALSE);
        return;
    }
    if (!DemoAdapter().Corvane_ReadEEPROM(m_pHost->m_nDevIndex, GetEepromType(m_nEepromType),
                                          startAddress, length, data.data())) {
        // Read lengths are shown in lower-case hex, unlike the upper-case length of a write.
        m_strReadLen = QString::asprintf("%x", 0u);
        MessageBox(QStringLiteral("读E2PROM数据失败！"), MB_ICONERROR);
        UpdateData(FALSE);
        return;
    }
    // Only the length bytes the request asked for are shown; 3 * 4095 + 1 characters fit in
    // outputText, and a zero length gives an empty text.
    FormatHexBytes(std::span(data.data(), length), outputText);
    m_strReadData = FromAnsi(outputText.data());
    m_strReadLen = QString::asprintf("%x", length);
    UpdateData(FALSE);
}
