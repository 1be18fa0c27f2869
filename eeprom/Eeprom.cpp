// SPDX-License-Identifier: MIT
// Reads, writes, verifies, blank checks and erases of a whole chip or parts of it.
#include "Eeprom.h"

#include "BusDiagnostics.h"
#include "Failures.h"
#include "Numbers.h"
#include "Transfers.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace parvex::eeprom {

using toolbox::hexAddress;

namespace {

// Longer than a page write cycle (5 ms), so a chip still busy with one answers the retry.
constexpr std::chrono::milliseconds chunkRetryPause{10};

// The progress lambda holds `progress` by reference, so Progress must outlive the transfer.
// Reports add doneBefore so that segments count on from each other: after 80H bytes of earlier
// segments, 10H done here is reported as 90H of total.
TransferHooks hooksFor(const Progress& progress, uint64_t doneBefore, uint64_t total) {
    TransferHooks hooks;
    if (progress.report)
        hooks.progress = [&progress, doneBefore, total](uint64_t done) {
            progress.report(doneBefore + done, total);
        };
    hooks.stopRequested = progress.cancelled;
    hooks.pauseBeforeRetry = [] { std::this_thread::sleep_for(chunkRetryPause); };
    return hooks;
}

// The phase is announced and 0 of total is reported before any transfer starts, so a listener sees
// the start even if the first chunk fails.
void begin(const Progress& progress, Phase phase, uint64_t total) {
    if (progress.phase)
        progress.phase(phase);
    if (progress.report)
        progress.report(0, total);
}

} // namespace

// On failure, an adapter that also implements BusDiagnostics supplies the cause from its last
// failure. NoBus and Gone map to Unplugged, and any other fault to LibraryError. Other adapters
// get a generic Unplugged. Open and close are paired through this object's lifetime.
Connection::Connection(Adapter& adapter, uint32_t device) : adapter_(adapter), device_(device) {
    if (adapter_.Corvane_OpenDevice(device_) != CORVANE_INVALID_HANDLE)
        return;
    // A bus says why: no such bus, no permission, no plain I2C.
    if (const auto* bus = dynamic_cast<const BusDiagnostics*>(&adapter_)) {
        const BusFailure failure = bus->lastFailure();
        throw EepromError(failure.fault == BusFault::NoBus || failure.fault == BusFault::Gone
                              ? Cause::Unplugged
                              : Cause::LibraryError,
                          Phase::Open, failure.message);
    }
    throw EepromError(Cause::Unplugged, Phase::Open,
                      "the adapter (device " + toolbox::hexIndex(device_) +
                          ") could not be opened; is it plugged in?");
}

Connection::~Connection() {
    adapter_.Corvane_CloseDevice(device_);
}

// The base is built before comparison_, so it still reads `comparison` before that is moved. The
// address is that of the first difference, or 0 when there is none. The compared count fills both
// count arguments.
VerifyError::VerifyError(const std::string& message, Comparison comparison)
    : EepromError(Cause::Mismatch, Phase::Verify, message,
                  comparison.differences.empty() ? 0 : comparison.differences.front().address,
                  comparison.compared, comparison.compared),
      comparison_(std::move(comparison)) {}

// Segments are paired by index, and bytes within a pair up to the shorter length; anything beyond
// is neither compared nor reported. Adjacent differing addresses merge into one range: differences
// at 10H, 11H and 13H give {10H, 2} and {13H, 1}.
Comparison compareImages(const Image& image, const Image& found) {
    Comparison c;
    for (size_t s = 0; s < image.size() && s < found.size(); ++s) {
        const Segment& want = image[s];
        const Segment& got = found[s];
        for (size_t i = 0; i < want.bytes.size() && i < got.bytes.size(); ++i) {
            ++c.compared;
            if (want.bytes[i] == got.bytes[i])
                continue;
            const uint64_t address = want.address + i;
            c.differences.push_back({address, want.bytes[i], got.bytes[i]});
            if (!c.ranges.empty() && c.ranges.back().first + c.ranges.back().count == address)
                ++c.ranges.back().count;
            else
                c.ranges.push_back({address, 1});
        }
    }
    return c;
}

Eeprom::Eeprom(Adapter& adapter, uint32_t device, const ChipType& type)
    : adapter_(adapter), device_(device), type_(type) {}

// Start is checked first so that capacity - start cannot wrap around. With capacity 100H, start
// F0H and length 20H, 20H > 10H and it throws; start 100H with length 0 passes.
void checkRange(const ChipType& type, uint64_t start, uint64_t length) {
    if (start > type.capacity || length > type.capacity - start)
        throw std::out_of_range(hexAddress(start, 4) + " + " + hexAddress(length) +
                                " runs past the end of the " + std::string(type.name) + " (" +
                                hexAddress(type.capacity) + " bytes)");
}

void Eeprom::checkRange(uint64_t start, uint64_t length) const {
    eeprom::checkRange(type_, start, length);
}

Image Eeprom::readSegments(const Image& ranges, Phase phase, const Progress& progress) {
    for (const Segment& s : ranges)
        checkRange(s.address, s.bytes.size());
    const uint64_t total = toolbox::imageByteCount(ranges);
    begin(progress, phase, total);
    Image found;
    uint64_t done = 0;
    for (const Segment& s : ranges) {
        const auto address = static_cast<uint32_t>(s.address);
        const auto length = static_cast<uint32_t>(s.bytes.size());
        found.push_back({s.address, std::vector<uint8_t>(length)});
        const TransferOutcome outcome =
            readChunks(adapter_, device_, type_, address, length, found.back().bytes.data(),
                       hooksFor(progress, done, total));
        // Both the stop and the failure report the bytes of earlier segments plus this segment's
        // partial count.
        if (outcome.status == TransferOutcome::Status::Stopped)
            throw detail::cancelled(type_, phase, done + outcome.done, total);
        if (outcome.status == TransferOutcome::Status::Failed)
            throw detail::diagnose(adapter_, device_, type_, phase, outcome.failed,
                                   done + outcome.done, total);
        done += outcome.done;
    }
    return found;
}

std::vector<uint8_t> Eeprom::read(uint32_t start, uint32_t length, const Progress& progress) {
    // One segment is built with the requested length and its bytes are moved out.
    Image found = readSegments({{start, std::vector<uint8_t>(length)}}, Phase::Read, progress);
    return std::move(found.front().bytes);
}

// The image's own addresses and lengths set what is read, so only the bytes it holds are compared.
Comparison Eeprom::verify(const Image& image, const Progress& progress) {
    return compareImages(image, readSegments(image, Phase::Verify, progress));
}

WriteReport Eeprom::write(const Image& image, const WriteOptions& options,
                          const Progress& progress) {
    return writeImage(image, options, progress);
}

WriteReport Eeprom::write(uint32_t start, std::span<const uint8_t> bytes,
                          const WriteOptions& options, const Progress& progress) {
    // An empty span returns a default report without touching the bus.
    if (bytes.empty())
        return {};
    return writeImage({{start, {bytes.begin(), bytes.end()}}}, options, progress);
}

// Covers the whole chip from 0 with the pattern repeated: {AAH, 55H} on a 4-byte chip gives AA 55
// AA 55. An empty pattern is refused before the modulo could divide by zero.
Image Eeprom::filled(std::span<const uint8_t> pattern) const {
    if (pattern.empty())
        throw std::invalid_argument("an empty fill pattern");
    std::vector<uint8_t> bytes(type_.capacity);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = pattern[i % pattern.size()];
    return {{0, std::move(bytes)}};
}

// Passes when the returned Comparison has no differences; reading goes through the same range
// check and retries as read().
Comparison Eeprom::blankCheck(std::span<const uint8_t> pattern, const Progress& progress) {
    const Image expected = filled(pattern);
    return compareImages(expected, readSegments(expected, Phase::BlankCheck, progress));
}

// Erasing is a full-chip write of the repeated pattern, so it takes the same options and reports
// as write().
WriteReport Eeprom::erase(std::span<const uint8_t> pattern, const WriteOptions& options,
                          const Progress& progress) {
    return writeImage(filled(pattern), options, progress);
}

} // namespace parvex::eeprom
