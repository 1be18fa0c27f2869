// SPDX-License-Identifier: MIT
// The tabbed demo's program-wide state and its hex text conversions: the connection
// (device index, open flag), the chosen EEPROM type, the adapter every handler calls
// through, and the routine the library calls on a plug event.
#pragma once

#include <QEvent>
#include <QString>

#include <array>
#include <cstdint>
#include <span>

class Adapter;
class ApiAdapter;
class QObject;
class QWidget;

namespace Module1 {

// -1 (true) while the adapter is open, 0 (false) otherwise.
inline constexpr int16_t True = -1;
inline constexpr int16_t False = 0;

extern int32_t DevIndex;   // 0 from Load on
extern int16_t DevOpened;  // True or False
extern int32_t EepromType; // 0..12, the selected type option

// The adapter of every library call: the library loaded by name at the first call,
// each call under the wait cursor.
Adapter& adapter();
// Tests: route the calls through another adapter (null restores the library). When
// that adapter wraps a loaded library, pass the library too so that its load error
// can be told.
void setAdapter(Adapter* adapter, ApiAdapter* library = nullptr);
// Why the library could not be loaded, empty when it is usable; loads it if needed.
QString libraryLoadError();

// The transfer buffers hold this many bytes; no length above it is ever used.
inline constexpr int32_t TransferBufferSize = 4096;
struct TransferBuffer {
    std::array<uint8_t, TransferBufferSize> bytes{};
};

// Hex text to a number. Trims blanks from text in place; a non-digit restarts the
// value from zero at its position. A value above 7FFFFFFFH sets *tooLarge (when
// given) and gives 7FFFFFFFH, never a wrapped small number.
int32_t HexTextToLong(QString& text, bool* tooLarge = nullptr);

// Sets exactly length bytes of buffer: the bytes of the valid pairs at positions 1-2,
// 3-4, ... in text order, then zeros. The handlers refuse a length above
// TransferBufferSize before they get here; should one come, only the buffer is filled.
void HexTextToBytes(const QString& text, TransferBuffer& buffer, int32_t length);

// 0..15 for a hex digit, 255 for anything else and for the empty text.
uint8_t HexDigitValue(const QString& character);

// Two upper-case hex digits.
QString ByteToHex(uint8_t byte);

// Bytes read as the handlers show them: ByteToHex of each byte and one blank, in order,
// so the text ends in a blank (empty for no bytes).
QString BytesToHexText(std::span<const uint8_t> bytes);

// A length written back into a length field: upper-case hex, no leading zeros.
QString LengthToHex(int32_t length);

// Refusals of numbers the program cannot use (title "Parvex", warning icon): a
// length the transfer buffers cannot hold, and an address too large for 32 bits.
QString LengthLimitMessage();  // "长度超出范围，最大为1000H！"
QString AddressLimitMessage(); // "地址超出范围，最大为7FFFFFFFH！"

// Whether a length is one the transfer buffers cannot hold; tooLarge is HexTextToLong's flag.
bool LengthOutOfRange(int32_t length, bool tooLarge);

// The program looks at the low 16 bits of a library result only.
bool Succeeded(int32_t result); // a CorvaneBool

// A box in the handlers' style: the warning icon and OK, titled "Parvex" unless told.
void Warn(QWidget* parent, const QString& text, const QString& title = QStringLiteral("Parvex"));

// The routine handed to Corvane_SetDeviceNotify. It runs on the library's thread and
// only posts the event code to the notify target, on the user-interface thread.
void NotifyRoutine(uint32_t eventCode);

// Call on the user-interface thread before registering NotifyRoutine: the object that
// receives each code as a DeviceNotifyEvent (null: codes are dropped).
void setNotifyTarget(QObject* target);

// A plug-event code on its way to the notify target.
class DeviceNotifyEvent : public QEvent {
public:
    explicit DeviceNotifyEvent(uint32_t code) : QEvent(eventType()), code_(code) {}
    uint32_t code() const { return code_; }
    static QEvent::Type eventType();

private:
    uint32_t code_;
};

} // namespace Module1
