// SPDX-License-Identifier: MIT
// The EEPROM engine's failures in the window's own words: built from the error's cause,
// phase, address and byte counts, so that they follow the window's language (the
// engine's own sentences are English, for the command line).
#pragma once

#include <QString>

#include <cstdint>

namespace corvane {
struct ChipType;
} // namespace corvane

namespace parvex::eeprom {
class EepromError;
using corvane::ChipType;
} // namespace parvex::eeprom

namespace EngineMessages {

// The failure of work on a chip of `type` (null for a detection, which has none yet) as a
// sentence for the log and the message box: what was being done and where, why it
// failed, and how far it had got. Not for a cancel (ChipWorks says that itself).
QString failure(const parvex::eeprom::EepromError& error, const parvex::eeprom::ChipType* type);

} // namespace EngineMessages
