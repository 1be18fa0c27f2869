// SPDX-License-Identifier: MIT
// The state file "state": the adapter's settings, plug events, faults and evaluation
// board as lines of text, ending in the CRC-32 of the rest.
#include "StateFile.h"

#include "FileFormat.h"
#include "SimError.h"

#include <charconv>
#include <sstream>
#include <string>
#include <string_view>

namespace corvanex::sim {
namespace fs = std::filesystem;

namespace {

// The first line of every state file; writtenBySimulator compares only the text before its last
// character, the version digit, so "corvanex-sim-state " with either version counts as the
// simulator's.
constexpr char stateMagic[] = "corvanex-sim-state 2";
// The newline makes this match only a whole first line; parseState refuses such a file with the
// oldVersion message before it looks at the checksum.
constexpr char oldStateMagic[] = "corvanex-sim-state 1\n";

// Reads the text one line at a time from pos_ and throws SimError through corrupt() on the first
// line that does not fit. Copies are cheap, so a caller can try a line on a copy and keep it by
// assigning it back.
class StateParser {
public:
    StateParser(std::string_view text, const fs::path& path) : text_(text), path_(&path) {}

    // A last line without its newline counts as the text ending early, not as a line.
    std::string_view line() {
        const size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos)
            corrupt("it ends early");
        std::string_view l = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return l;
    }
    // The line must start with the key, a space and the value; "leds" alone is refused, while
    // "leds " gives an empty value that number() then refuses.
    std::string_view value(std::string_view key) {
        std::string_view l = line();
        if (l.size() <= key.size() || l.substr(0, key.size()) != key || l[key.size()] != ' ')
            corrupt("the line \"" + std::string(key) + "\" is missing");
        return l.substr(key.size() + 1);
    }
    // The whole value must be a number from 0 to max with nothing after it. For example, "plugged
    // 2" with max 1 is corrupt, and "leds ff" in base 16 gives 255.
    template <class T> T number(std::string_view key, T max, int base = 10) {
        std::string_view v = value(key);
        T result{};
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), result, base);
        if (ec != std::errc() || end != v.data() + v.size() || result > max || result < T{})
            corrupt("the value of \"" + std::string(key) + "\" is not valid");
        return result;
    }
    bool atEnd() const { return pos_ == text_.size(); }
    // Whether the next line is the optional line `key`.
    bool next(std::string_view key) const {
        // Only looks ahead: pos_ stays where it is, so the optional line is read afterwards with
        // number().
        const std::string_view rest = text_.substr(pos_);
        return rest.size() > key.size() && rest.substr(0, key.size()) == key &&
               rest[key.size()] == ' ';
    }

    [[noreturn]] void corrupt(const std::string& why) const {
        throw SimError("The simulated adapter's state file " + path_->string() + " is corrupt (" +
                       why + ")." + resetHint);
    }

private:
    std::string_view text_;
    // A pointer rather than a reference keeps the parser assignable (p = copy in parseState); the
    // path must outlive the parser.
    const fs::path* path_;
    size_t pos_ = 0;
};

} // namespace

// Writes the fixed lines in the order parseState reads them, then each optional line only when its
// value differs from the default, and finally a line with the CRC-32 of all the text before it.
std::vector<uint8_t> formatState(const AdapterState& s) {
    std::ostringstream out;
    out << stateMagic << '\n'
        << "plugged " << (s.plugged ? 1 : 0) << '\n'
        << "plug-events " << s.plugEvents << '\n'
        << "i2c-clock-hz " << s.i2cClockHz << '\n'
        << "fail-transfers " << s.failTransfers << '\n'
        << "fail-open " << (s.failNextOpen ? 1 : 0) << '\n'
        << "short-count " << (s.shortCount ? std::to_string(*s.shortCount) : "none") << '\n'
        << "leds " << hex(s.board.leds, 2) << '\n'
        << "switches " << hex(s.board.switches, 2) << '\n'
        << "epp-address " << hex(s.board.eppAddress, 2) << '\n'
        << "epp-ram ";
    for (uint8_t b : s.board.eppRam)
        out << hex(b, 2);
    out << '\n';
    if (s.writeProtect)
        out << "write-protect 1\n";
    if (s.writeCycleUs != AdapterState{}.writeCycleUs)
        out << "write-cycle-us " << s.writeCycleUs << '\n';
    if (s.nakAddress)
        out << "nak-address " << hex(*s.nakAddress, 2) << '\n';
    if (s.nakByte)
        out << "nak-byte " << s.nakByte << '\n';
    if (s.trace)
        out << "trace 1\n";
    if (s.deviceCount != 1)
        out << "devices " << s.deviceCount << '\n';
    if (s.pendingDeviceCount)
        out << "pending-devices " << *s.pendingDeviceCount << '\n';
    if (s.pendingReset)
        out << "pending-reset 1\n";
    std::string text = out.str();
    // The CRC covers every byte up to and including the newline before "crc32 ", the same range
    // parseState checks with crc32(text.data(), crcLine).
    text += "crc32 " + hex(crc32(text.data(), text.size()), 8) + '\n';
    return {text.begin(), text.end()};
}

AdapterState parseState(const std::vector<uint8_t>& bytes, const fs::path& path) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    StateParser p(text, path);
    if (text.substr(0, sizeof oldStateMagic - 1) == oldStateMagic)
        p.corrupt(oldVersion);
    // The last "crc32 " in the text must start a line; its tail parser must then reach the end
    // exactly, so the checksum line is the final line and ends in a newline.
    const size_t crcLine = text.rfind("crc32 ");
    if (crcLine == std::string_view::npos || (crcLine > 0 && text[crcLine - 1] != '\n'))
        p.corrupt("its checksum is missing");
    {
        StateParser tail(text.substr(crcLine), path);
        const auto stored = tail.number<uint32_t>("crc32", UINT32_MAX, 16);
        if (!tail.atEnd() || stored != crc32(text.data(), crcLine))
            p.corrupt("its checksum does not match");
    }
    if (p.line() != stateMagic)
        p.corrupt("it is not a state file of this version");
    AdapterState s;
    s.plugged = p.number<int>("plugged", 1) == 1;
    s.plugEvents = p.number<uint64_t>("plug-events", UINT64_MAX);
    s.i2cClockHz = p.number<uint32_t>("i2c-clock-hz", UINT32_MAX);
    s.failTransfers = p.number<uint32_t>("fail-transfers", UINT32_MAX);
    s.failNextOpen = p.number<int>("fail-open", 1) == 1;
    {
        // short-count is "none" or a number: a copy reads the line, and only for "none" does p
        // take over its position; otherwise p reads the same line again as a number.
        StateParser copy = p;
        if (copy.value("short-count") == "none")
            p = copy;
        else
            s.shortCount = p.number<uint32_t>("short-count", UINT32_MAX);
    }
    s.board.leds = p.number<uint8_t>("leds", 0xFF, 16);
    s.board.switches = p.number<uint8_t>("switches", 0xFF, 16);
    s.board.eppAddress = p.number<uint8_t>("epp-address", 0xFF, 16);
    const std::string_view ram = p.value("epp-ram");
    // Two hex digits per byte, so a 256-byte RAM needs exactly 512 characters.
    if (ram.size() != 2 * s.board.eppRam.size())
        p.corrupt("the EPP RAM is not 256 bytes");
    for (size_t i = 0; i < s.board.eppRam.size(); ++i) {
        const auto [end, ec] =
            std::from_chars(ram.data() + 2 * i, ram.data() + 2 * i + 2, s.board.eppRam[i], 16);
        if (ec != std::errc() || end != ram.data() + 2 * i + 2)
            p.corrupt("the EPP RAM is not valid");
    }
    // The optional lines are recognised only in this order. One out of place is read as the
    // checksum line below, and then atEnd() fails, so the file is corrupt.
    if (p.next("write-protect"))
        s.writeProtect = p.number<int>("write-protect", 1) == 1;
    if (p.next("write-cycle-us"))
        s.writeCycleUs = p.number<uint32_t>("write-cycle-us", maxWriteCycleUs);
    if (p.next("nak-address"))
        s.nakAddress = p.number<uint8_t>("nak-address", 0x7F, 16);
    if (p.next("nak-byte"))
        s.nakByte = p.number<uint32_t>("nak-byte", UINT32_MAX);
    if (p.next("trace"))
        s.trace = p.number<int>("trace", 1) == 1;
    // "devices 0" passes the range check but is refused: an adapter count starts at 1.
    if (p.next("devices")) {
        s.deviceCount = p.number<uint32_t>("devices", maxDevices);
        if (s.deviceCount == 0)
            p.corrupt("the value of \"devices\" is not valid");
    }
    if (p.next("pending-devices")) {
        s.pendingDeviceCount = p.number<uint32_t>("pending-devices", maxDevices);
        if (*s.pendingDeviceCount == 0)
            p.corrupt("the value of \"pending-devices\" is not valid");
    }
    if (p.next("pending-reset"))
        s.pendingReset = p.number<int>("pending-reset", 1) == 1;
    p.line(); // the checksum, verified above
    if (!p.atEnd())
        p.corrupt("it goes on after its checksum");
    return s;
}

// Reads at most maxStateSize + 1 bytes, so parse() can tell that a file is too large.
std::optional<std::vector<uint8_t>> StateFile::readBytes() const {
    return readRegularFile(folder_.get(), "state", maxStateSize, path_);
}

bool StateFile::writtenBySimulator(const std::optional<std::vector<uint8_t>>& bytes) {
    const std::string_view prefix(stateMagic, sizeof stateMagic - 2); // up to the version
    return bytes && bytes->size() >= prefix.size() &&
           std::string_view(reinterpret_cast<const char*>(bytes->data()), prefix.size()) == prefix;
}

// A missing file and a file that is too large each throw SimError with resetHint. The too-large
// case needs no text, only the path, so an empty parser reports it.
AdapterState StateFile::parse(const std::optional<std::vector<uint8_t>>& bytes) const {
    if (!bytes)
        throw SimError("The simulated adapter's state file " + path_.string() + " is missing." +
                       resetHint);
    if (bytes->size() > maxStateSize)
        StateParser(std::string_view(), path_).corrupt("it is far too large");
    return parseState(*bytes, path_);
}

// replaceFile writes the whole file through a temporary, so a reader sees either the old state or
// the new one.
void StateFile::write(const AdapterState& state) {
    const auto bytes = formatState(state);
    replaceFile(folder_.get(), "state", bytes.data(), bytes.size(), path_);
}

} // namespace corvanex::sim
