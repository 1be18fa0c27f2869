// SPDX-License-Identifier: MIT
// The chip work of the window as ChipWork functions over the EEPROM engine: each one
// runs the engine on the job's thread with its progress and Cancel, and turns what the
// engine returns or throws into the outcome the window logs and shows.
#pragma once

#include "ChipJob.h"

#include <QByteArray>

class Adapter;

namespace ChipWorks {

ChipWork read(Adapter& adapter, uint32_t device, int type, uint32_t start, uint32_t length);
// Writes `image` from address 0; verified unless told not to, and with `changedOnly`
// only the pages that differ (the chip read first).
ChipWork write(Adapter& adapter, uint32_t device, int type, const QByteArray& image, bool verify,
               bool changedOnly);
// The chip against `image` from address 0; value: the count of differing bytes.
ChipWork verify(Adapter& adapter, uint32_t device, int type, const QByteArray& image);
// The whole chip set to FFH, then verified.
ChipWork erase(Adapter& adapter, uint32_t device, int type);
// Whether the whole chip is FFH; value: the count of other bytes.
ChipWork blank(Adapter& adapter, uint32_t device, int type);
// Finds the fitted type without writing; value: the type found, -1 when the chip's
// answers leave more than one.
ChipWork detect(Adapter& adapter, uint32_t device);

// `work` after the type check of the engine's policy: the fitted chip confirms `type`
// (the work runs), cannot show it (the work runs, and the outcome's typeNote says so), or
// contradicts it (nothing runs; the outcome is TypeContradicted and says what was found).
ChipWork checkedFirst(Adapter& adapter, uint32_t device, int type, ChipWork work);

// The words for a stage the work reports (ChipJobControl::stage): "writing", "verifying".
QString stageText(int stage);

} // namespace ChipWorks
