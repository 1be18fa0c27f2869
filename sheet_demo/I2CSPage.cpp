// SPDX-License-Identifier: MIT
// The I2C stream page's handler.
#include "I2CSPage.h"

#include "AnsiText.h"
#include "DemoTemplates.h"
#include "DeviceAdapter.h"
#include "HostDlg.h"
#include "PageBuffers.h"
#include "resource.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

CI2CSPage::CI2CSPage() : CDevicePage(I2CSTemplate()) {}

void CI2CSPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_STREAM_READ_DATA, m_strReadData);
    DDX_Text(pDX, IDC_STREAM_WRITE_DATA, m_strWriteData);
    DDX_Text(pDX, IDC_STREAM_READ_LEN, m_strReadLen);
    DDX_Text(pDX, IDC_STREAM_WRITE_LEN, m_strWriteLen);
}

void CI2CSPage::OnCommand(int nID) {
    if (nID == IDC_STREAM_RW)
        OnReadWrite();
}

void CI2CSPage::OnReadWrite() {
    std::array<char, kPageHexTextSize> hexText{};
    std::array<uint8_t, kPageByteBufferSize> writeBytes{};
    std::array<uint8_t, kPageByteBufferSize> readBytes{};
    std::array<char, kPageOutputTextSize> outputText{};

    UpdateData(TRUE);
    uint32_t writeLen = m_pHost->HexStrToUInt(ToAnsi(m_strWriteLen));
    uint32_t readLen = m_pHost->HexStrToUInt(ToAnsi(m_strReadLen));
    // Text that is not hex parses as 0 too. Either length alone may be zero, giving a write-only
    // or a read-only transfer; only both zero is refused.
    if (writeLen == 0 && readLen == 0) {
        MessageBox(QStringLiteral("请输入长度"), MB_OK);
        return;
    }
    const std::string writeData = ToAnsi(m_strWriteData);
    // A read-only transfer may leave the data field empty.
    if (writeData.empty() && writeLen > 0) {
        MessageBox(QStringLiteral("请输入要写入的数据"), MB_OK);
        return;
    }
    // Only the data typed is sent, and no more than the buffers hold either way.
    const size_t typedBytes = writeData.size() / 2;
    // Only the bytes actually typed are sent: a write length of "8" with "0102" typed sends 2
    // bytes.
    if (writeLen > typedBytes)
        writeLen = static_cast<uint32_t>(typedBytes);
    writeLen = std::min(writeLen, kPageMaxLength);
    // The read length has no typed data to check against and is only capped at the buffer size.
    readLen = std::min(readLen, kPageMaxLength);

    std::memcpy(hexText.data(), writeData.data(), 2 * size_t{writeLen});
    m_pHost->HexStrToBytes(hexText, 2 * writeLen);
    std::memcpy(writeBytes.data(), hexText.data(), writeLen);

    // The open flag is checked after the input is converted, so input mistakes are reported even
    // while nothing is plugged in.
    if (!m_pHost->m_bOpen) {
        MessageBox(QStringLiteral("设备未打开！"), MB_ICONERROR);
        return;
    }

    // These two flags let the catch below tell a transfer whose outcome was already shown from one
    // whose outcome was not.
    bool succeeded = false;
    bool failureShown = false;
    const auto reportFailure = [&] {
        m_strWriteLen = QString::asprintf("%x", 0u);
        m_strReadLen = QString::asprintf("%x", 0u);
        // Set before the box, so an exception thrown by the box or by UpdateData does not lead the
        // catch to report the same failure again.
        failureShown = true;
        MessageBox(QStringLiteral("流模式读写数据失败！"), MB_ICONERROR);
        UpdateData(FALSE);
    };
    try {
        if (!DemoAdapter().Corvane_StreamI2C(m_pHost->m_nDevIndex, writeLen, writeBytes.data(),
                                             readLen, readBytes.data())) {
            reportFailure();
            return;
        }
        // Set straight after the library call succeeds and before any display work, so a throw
        // while showing the result is never reported as a failed transfer.
        succeeded = true;
        m_strWriteLen = QString::asprintf("%x", writeLen);
        m_strReadLen = QString::asprintf("%x", readLen);
        // readLen is at most 4095, so the formatted text fits in outputText.
        FormatHexBytes(std::span(readBytes.data(), readLen), outputText);
        m_strReadData = FromAnsi(outputText.data());
        UpdateData(FALSE);
    } catch (const std::exception&) {
        // Showing the result went wrong: the screen stays as it was. A transfer whose
        // outcome was never seen, or whose failure was not yet told, is told as failed.
        if (!succeeded && !failureShown) {
            // The report itself can throw; the exception is swallowed so that it cannot leave the
            // button handler.
            try {
                reportFailure();
            } catch (const std::exception&) {
            }
        }
    }
}
