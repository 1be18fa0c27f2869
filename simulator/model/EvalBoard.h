// SPDX-License-Identifier: MIT
// The evaluation board on the adapter's parallel port: eight LEDs latched by MEM writes,
// eight DIP switches read by MEM reads, and a 256-byte RAM behind the EPP cycles with
// its address register.
#pragma once

#include <array>
#include <cstdint>

namespace corvanex::sim {

struct BoardState {
    uint8_t leds = 0x00;     // a 0 bit lights its LED; LED1 is bit 7
    uint8_t switches = 0xFF; // a 0 bit is a switch at ON; ON1 is bit 0
    uint8_t eppAddress = 0;  // the RAM's address register
    std::array<uint8_t, 256> eppRam{};

    bool operator==(const BoardState&) const = default;
};

enum class ParallelCycle { EppData, EppAddress, MemAddress0, MemAddress1 };

// `count` cycles of one kind. Reads fill data[0..count), writes take it.
void readCycles(BoardState& board, ParallelCycle cycle, uint8_t* data, uint32_t count);
void writeCycles(BoardState& board, ParallelCycle cycle, const uint8_t* data, uint32_t count);

} // namespace corvanex::sim
