// SPDX-License-Identifier: MIT
// What the evaluation board does with each parallel-port cycle.
#include "EvalBoard.h"

#include <algorithm>

namespace corvanex::sim {

void readCycles(BoardState& board, ParallelCycle cycle, uint8_t* data, uint32_t count) {
    switch (cycle) {
    case ParallelCycle::EppData:
        for (uint32_t i = 0; i < count; ++i)
            data[i] = board.eppRam[board.eppAddress++]; // the register wraps at 256
        break;
    case ParallelCycle::EppAddress:
        std::fill_n(data, count, board.eppAddress);
        break;
    case ParallelCycle::MemAddress0:
    case ParallelCycle::MemAddress1:
        // Both addresses enable the switches' buffer onto the data lines.
        std::fill_n(data, count, board.switches);
        break;
    }
}

void writeCycles(BoardState& board, ParallelCycle cycle, const uint8_t* data, uint32_t count) {
    if (count == 0)
        return;
    switch (cycle) {
    case ParallelCycle::EppData:
        for (uint32_t i = 0; i < count; ++i)
            board.eppRam[board.eppAddress++] = data[i];
        break;
    case ParallelCycle::EppAddress:
        board.eppAddress = data[count - 1];
        break;
    case ParallelCycle::MemAddress0:
    case ParallelCycle::MemAddress1:
        // Both addresses strobe the LED latch; the last byte stays latched.
        board.leds = data[count - 1];
        break;
    }
}

} // namespace corvanex::sim
