// SPDX-License-Identifier: MIT
// The program's dialog templates: the hidden host and the three pages.
#pragma once

#include "DialogTemplate.h"

const DialogTemplate& HostTemplate();  // 103
const DialogTemplate& OtherTemplate(); // 107, single-byte I2C page
const DialogTemplate& I2CSTemplate();  // 108, I2C stream page
const DialogTemplate& EeprTemplate();  // 111, EEPROM page
