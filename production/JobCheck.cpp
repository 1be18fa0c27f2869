// SPDX-License-Identifier: MIT
// The whole-job check: everything that could go wrong at unit 734 is found before unit 1.
#include "Job.h"

#include "Numbers.h"

#include <vector>

namespace parvex::production {

namespace {

using toolbox::hexAddress;

// The label every refusal about a field uses: its name and its first and last chip address. The
// last address is summed in 64 bits so that a field ending at the top of the address space cannot
// wrap.
std::string place(const Field& f) {
    return "field \"" + f.name + "\" (" + hexAddress(f.at, 4) + "-" +
           hexAddress(uint64_t{f.at} + f.size - 1, 4) + ")";
}

// Every whole-job refusal begins with the job file's path; being noreturn, a call can end any
// branch.
[[noreturn]] void refuse(const Job& job, const std::string& why) {
    throw JobError(job.path + ": " + why);
}

// The largest value a counter field holds, or 0 for the other kinds.
uint64_t largestHeld(const Field& f) {
    // base to the n-th power, minus 1, is the largest n-digit value: Hex in 4 bytes gives 65535
    // and Bcd in 2 bytes gives 9999. When the power would pass 64 bits, UINT64_MAX is returned
    // instead, so a Decimal field of 20 or more digits holds every serial.
    auto power = [](uint64_t base, uint32_t n) {
        uint64_t v = 1;
        for (uint32_t i = 0; i < n; ++i) {
            if (v > UINT64_MAX / base)
                return UINT64_MAX;
            v *= base;
        }
        return v - 1;
    };
    switch (f.kind) {
    case FieldKind::Decimal:
        return power(10, f.size);
    case FieldKind::Hex:
        return power(16, f.size);
    case FieldKind::BinaryBE:
    case FieldKind::BinaryLE:
        return power(256, f.size);
    case FieldKind::Bcd:
        return power(100, f.size);
    case FieldKind::Mac:
        // The serial is added to the base, so the sum must stay within 48 bits; macAddress never
        // yields more than 48 bits, so this cannot go below zero. A base of FFFFFFFFFF00H leaves
        // room for serials up to 255.
        return 0xFFFFFFFFFFFF - f.macBase;
    default:
        return 0;
    }
}

// Only counter and MAC fields take their bytes from the serial; Date and CRC fields are left out
// of the size test.
bool holdsSerial(const Field& f) {
    return f.kind != FieldKind::Date && !f.isCrc();
}

void checkSerials(const Job& job) {
    // A step of 0 would divide by zero in lastSerial and unitCount.
    if (job.step == 0)
        refuse(job, "[serial]: \"step\" must be at least 1");
    // With first after last, last - first would wrap around in lastSerial and unitCount.
    if (job.first > job.last)
        refuse(job, "[serial]: \"first\" " + std::to_string(job.first) + " is after \"last\" " +
                        std::to_string(job.last));
}

void checkImage(const Job& job) {
    const uint32_t capacity = job.chip->capacity;
    // segment.end() is one past a segment's last byte, so a segment that ends exactly at the
    // capacity still fits. writtenBytes relies on this check to index its flags.
    for (const auto& segment : job.image)
        if (segment.end() > capacity)
            refuse(job, "image: " + job.imagePath + " runs to " + hexAddress(segment.end() - 1) +
                            ", past the " + std::string(job.chip->name) + " (last address " +
                            hexAddress(capacity - 1, 4) + ")");
}

// Bytes of the chip the job writes: the image's and every field's.
std::vector<bool> writtenBytes(const Job& job) {
    // One flag per chip byte. The indices are not bounded here: the image check and each field's
    // bounds check in checkJob must run before this.
    std::vector<bool> known(job.chip->capacity, false);
    for (const auto& segment : job.image)
        for (uint64_t a = segment.address; a < segment.end(); ++a)
            known[a] = true;
    for (const Field& f : job.fields)
        for (uint32_t a = f.at; a < f.at + f.size; ++a)
            known[a] = true;
    return known;
}

void checkCrc(const Job& job, size_t index, const std::vector<bool>& known) {
    const Field& f = job.fields[index];
    // Summed in 64 bits so that from + length cannot wrap past 32 bits.
    const uint64_t end = uint64_t{f.from} + f.length;
    if (end > job.chip->capacity)
        refuse(job, place(f) + ": its range " + hexAddress(f.from, 4) + "-" +
                        hexAddress(end - 1, 4) + " runs past the " + std::string(job.chip->name));
    // Half-open overlap of the checksum's own bytes with the range it checks. Storing the checksum
    // would change the bytes it was computed over.
    if (f.at < end && f.from < f.at + f.size)
        refuse(job, place(f) + " lies inside the range it checks");
    // A byte that no one writes would be whatever the chip already held, so the stored checksum
    // could not be known in advance.
    for (uint64_t a = f.from; a < end; ++a)
        if (!known[a])
            refuse(job, place(f) + ": its range holds " + hexAddress(a, 4) +
                            ", which neither the image nor a field writes");
    // CRCs are computed in the file's order: one may cover those before it, not after.
    for (size_t later = index + 1; later < job.fields.size(); ++later) {
        const Field& g = job.fields[later];
        // The same overlap test as the one for fields, applied only to CRC fields listed later
        // than this one.
        if (g.isCrc() && g.at < end && f.from < g.at + g.size)
            refuse(job, place(f) + " covers " + place(g) +
                            ", which comes after it: list the inner CRC first");
    }
}

} // namespace

// The order matters: the serials are checked first because lastSerial divides by step, and every
// bound is checked before writtenBytes indexes by address.
void checkJob(const Job& job) {
    checkSerials(job);
    checkImage(job);
    const uint32_t capacity = job.chip->capacity;
    for (size_t i = 0; i < job.fields.size(); ++i) {
        const Field& f = job.fields[i];
        if (uint64_t{f.at} + f.size > capacity)
            refuse(job, place(f) + " runs past the " + std::string(job.chip->name) +
                            " (last address " + hexAddress(capacity - 1, 4) + ")");
        // Each field is compared only with the ones before it, so each pair is tested once and a
        // duplicate name is reported at its second use.
        for (size_t j = 0; j < i; ++j) {
            const Field& g = job.fields[j];
            if (g.name == f.name)
                refuse(job, "field \"" + f.name + "\" is named twice");
            // Half-open ranges overlap only when each starts before the other ends: fields at
            // [10H, 14H) and [14H, 16H) do not overlap.
            if (f.at < g.at + g.size && g.at < f.at + f.size)
                refuse(job, place(f) + " overlaps " + place(g));
        }
        // lastSerial is the largest serial actually reached. With first 1, step 10 and last 95 it
        // is 91, so a two-digit Decimal field, which holds up to 99, passes.
        if (holdsSerial(f) && job.lastSerial() > largestHeld(f))
            refuse(job, place(f) + " cannot hold serial " + std::to_string(job.lastSerial()) +
                            " as " + fieldKindName(f.kind) + " in " + std::to_string(f.size) +
                            " bytes");
    }
    // By now every field lies inside the chip, so the flags can be indexed by any field's or
    // range's address.
    const auto known = writtenBytes(job);
    for (size_t i = 0; i < job.fields.size(); ++i)
        if (job.fields[i].isCrc())
            checkCrc(job, i, known);
}

} // namespace parvex::production
