// SPDX-License-Identifier: MIT
// The errno table of transfers.
#include "BusErrors.h"

#include <cerrno>
#include <cstring>

namespace parvex::i2cdev {

// strerrorname_np gives a null pointer for a number it has no name for, so 999 comes out as "error
// 999".
std::string errnoName(int error) {
    const char* name = ::strerrorname_np(error);
    return name ? name : "error " + std::to_string(error);
}

// Looks the number up in a short table, and the first matching row wins. ETIMEDOUT gives
// NoAcknowledge with "no acknowledge (ETIMEDOUT)". A number not in the table falls to Other, with
// the C library's strerror text followed by the name.
ErrnoMeaning transferErrno(int error) {
    struct Row {
        int error;
        BusFault fault;
        const char* words;
    };
    static constexpr Row table[] = {
        {ENXIO, BusFault::NoAcknowledge, "no acknowledge"},
        {EREMOTEIO, BusFault::NoAcknowledge, "no acknowledge"},
        {ETIMEDOUT, BusFault::NoAcknowledge, "no acknowledge"},
        {EIO, BusFault::NoAcknowledge, "no acknowledge"},
        {EAGAIN, BusFault::Other, "arbitration lost: another master drove the bus"},
        {EBUSY, BusFault::Other, "the bus is busy (a clock or data line held low?)"},
        {ENODEV, BusFault::Gone, "the bus has gone away"},
        {ESHUTDOWN, BusFault::Gone, "the bus has gone away"},
        {EOPNOTSUPP, BusFault::NotSupported, "the controller cannot make this transfer"},
        {EINVAL, BusFault::NotSupported, "the kernel refused the transfer as invalid"},
        {EPROTO, BusFault::Other, "a protocol error on the bus"},
    };
    for (const Row& row : table)
        if (row.error == error)
            return {row.fault, std::string(row.words) + " (" + errnoName(error) + ")"};
    return {BusFault::Other, std::string(std::strerror(error)) + " (" + errnoName(error) + ")"};
}

} // namespace parvex::i2cdev
