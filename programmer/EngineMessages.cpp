// SPDX-License-Identifier: MIT
// The engine's failures as translatable sentences.
#include "EngineMessages.h"

#include "ChipTypes.h"
#include "EepromError.h"

#include <QCoreApplication>

#include <climits>

namespace EngineMessages {

namespace ee = parvex::eeprom;

namespace {

// Looks text up in the "EngineMessages" translation context; `n` picks the plural form of a %n in
// the text, and -1 means the text has none.
QString tr(const char* text, int n = -1) {
    return QCoreApplication::translate("EngineMessages", text, nullptr, n);
}

// At least four uppercase hex digits with an H suffix: 1F0 becomes "01F0H", while 12345 keeps all
// five digits as "12345H".
QString address(uint64_t value) {
    return QStringLiteral("%1H").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// Two uppercase digits and H: 5 becomes "05H", 52 stays "52H".
QString hexByte(unsigned value) {
    return QStringLiteral("%1H").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// The device address the chip answers at for `cell`: 50H with the block's high address
// bits, as the engine addresses it.
unsigned deviceAddress(const ee::ChipType* type, uint64_t cell) {
    // With no type (a detection), no block bits are known, so the base address 50H is named.
    if (!type)
        return 0x50;
    // The bits above the in-block address bytes, masked to blockBits. Example: addressBytes 1 and
    // blockBits 3 with cell 2A5H gives 2A5H >> 8 = 2, and 2 & 7 = 2, so the device is 52H.
    const uint64_t block = (cell >> (8 * type->addressBytes)) & ((1u << type->blockBits) - 1);
    return 0x50 | unsigned(block);
}

// What was being done, and where.
QString where(const ee::EepromError& e, const QString& chip) {
    const QString at = address(e.address());
    // Open has no case text of its own; it breaks out to the shared sentence after the switch.
    switch (e.phase()) {
    case ee::Phase::Read:
        return tr("reading the %1 at %2 failed").arg(chip, at);
    case ee::Phase::Write:
        return tr("writing the %1 at %2 failed").arg(chip, at);
    case ee::Phase::Verify:
        return tr("verifying the %1 at %2 failed").arg(chip, at);
    case ee::Phase::BlankCheck:
        return tr("checking the %1 at %2 failed").arg(chip, at);
    case ee::Phase::Detect:
        return tr("detecting the chip failed");
    case ee::Phase::Scan:
        return tr("scanning the bus failed");
    case ee::Phase::Open:
        break;
    }
    return tr("opening the adapter failed");
}

// Why it failed.
QString why(const ee::EepromError& e, const ee::ChipType* type, const QString& chip) {
    // A detection probes the whole range 50H-57H, so its wording names no single device; the other
    // phases name the one computed from the error's address.
    const bool detecting = e.phase() == ee::Phase::Detect;
    const QString device = hexByte(deviceAddress(type, e.address()));
    // Cancelled breaks out to the sentence after the switch.
    switch (e.cause()) {
    case ee::Cause::Unplugged:
        return tr("the adapter was pulled out or cannot be opened");
    case ee::Cause::NoDevice:
        if (detecting)
            return tr("nothing acknowledges the device addresses 50H-57H (NAK): no chip is "
                      "fitted, or it answers at another address");
        return tr("nothing acknowledges the device address %1 (NAK); is the chip fitted, and "
                  "is it a %2?")
            .arg(device, chip);
    case ee::Cause::DataNak:
        if (detecting)
            return tr("a probe byte could not be written back (NAK)");
        return tr("the chip acknowledges its address %1 but a data byte was refused (NAK), or "
                  "the library failed")
            .arg(device);
    case ee::Cause::LibraryError:
        if (detecting)
            return tr("the library's call failed, though the chip answers");
        return tr("the library's call failed twice, though the chip answers at %1").arg(device);
    case ee::Cause::Mismatch:
        return tr("the bytes read back differ from those written");
    case ee::Cause::Cancelled:
        break;
    }
    return tr("the work was stopped");
}

// How far the phase had got, or nothing where it counts no bytes.
QString sofar(const ee::EepromError& e) {
    // A total of 0 means the phase counts no bytes, so no suffix is added.
    if (e.total() == 0)
        return {};
    // Clamped to INT_MAX because translate takes the plural count as an int. %n follows total and
    // %1 takes done: done 256 with total 512 gives " (256 of 512 bytes written before)".
    const int total = int(qMin<uint64_t>(e.total(), INT_MAX));
    switch (e.phase()) {
    case ee::Phase::Read:
        return tr(" (%1 of %n byte(s) read before)", total).arg(e.done());
    case ee::Phase::Write:
        return tr(" (%1 of %n byte(s) written before)", total).arg(e.done());
    case ee::Phase::Verify:
    case ee::Phase::BlankCheck:
        return tr(" (%1 of %n byte(s) compared before)", total).arg(e.done());
    default:
        return {};
    }
}

} // namespace

QString failure(const ee::EepromError& error, const ee::ChipType* type) {
    const QString chip =
        type ? QString::fromLatin1(type->name.data(), qsizetype(type->name.size())) : QString();
    // The three parts are joined as "where: why so-far.", for example "writing the X at 0100H
    // failed: the bytes read back differ from those written (256 of 512 bytes written before)."
    // When type is null, chip is empty; the Detect phase texts do not use it.
    return tr("%1: %2%3.").arg(where(error, chip), why(error, type, chip), sofar(error));
}

} // namespace EngineMessages
