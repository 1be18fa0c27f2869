// SPDX-License-Identifier: MIT
// Reading and writing the state folder's files.
#include "StateStore.h"

#include "ChipTypes.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <zlib.h>

namespace corvanex::sim {
namespace fs = std::filesystem;

namespace {

// Version 1 carried CRC-32C checksums; its files are refused with the hint to start over.
constexpr char stateMagic[] = "corvanex-sim-state 2";
constexpr char oldStateMagic[] = "corvanex-sim-state 1\n";
constexpr char chipMagic[8] = {'C', 'V', 'X', 'C', 'H', 'I', 'P', '2'};
constexpr char oldChipMagic[8] = {'C', 'V', 'X', 'C', 'H', 'I', 'P', '1'};
constexpr char oldVersion[] = "it was written by an earlier version of the simulator";
constexpr size_t chipHeaderSize = sizeof chipMagic + 4 + 4; // magic, type, capacity
constexpr char resetHint[] = " Run \"corvanex-sim reset\" to start over (this erases the chip).";

constexpr char folderWhat[] = "The simulated adapter's state folder";
// Far more than the state file ever holds: a larger file is damaged, and is not read on.
constexpr size_t maxStateSize = 64 * 1024;

// zlib's CRC-32 over the bytes, going on from `crc` (0 to start).
uint32_t crc32(const void* data, size_t size, uint32_t crc = 0) {
    return static_cast<uint32_t>(::crc32_z(crc, static_cast<const Bytef*>(data), size));
}

void putLe32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t getLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string hex(uint32_t value, int digits) {
    static constexpr char digitChars[] = "0123456789ABCDEF";
    std::string text(digits, '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[i] = digitChars[value & 0xF];
    return text;
}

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
    std::string text = out.str();
    text += "crc32 " + hex(crc32(text.data(), text.size()), 8) + '\n';
    return {text.begin(), text.end()};
}

class StateParser {
public:
    StateParser(std::string_view text, const fs::path& path) : text_(text), path_(&path) {}

    std::string_view line() {
        const size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos)
            corrupt("it ends early");
        std::string_view l = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return l;
    }
    std::string_view value(std::string_view key) {
        std::string_view l = line();
        if (l.size() <= key.size() || l.substr(0, key.size()) != key || l[key.size()] != ' ')
            corrupt("the line \"" + std::string(key) + "\" is missing");
        return l.substr(key.size() + 1);
    }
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
    const fs::path* path_;
    size_t pos_ = 0;
};

AdapterState parseState(const std::vector<uint8_t>& bytes, const fs::path& path) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    StateParser p(text, path);
    if (text.substr(0, sizeof oldStateMagic - 1) == oldStateMagic)
        p.corrupt(oldVersion);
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
    if (ram.size() != 2 * s.board.eppRam.size())
        p.corrupt("the EPP RAM is not 256 bytes");
    for (size_t i = 0; i < s.board.eppRam.size(); ++i) {
        const auto [end, ec] =
            std::from_chars(ram.data() + 2 * i, ram.data() + 2 * i + 2, s.board.eppRam[i], 16);
        if (ec != std::errc() || end != ram.data() + 2 * i + 2)
            p.corrupt("the EPP RAM is not valid");
    }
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
    p.line(); // the checksum, verified above
    if (!p.atEnd())
        p.corrupt("it goes on after its checksum");
    return s;
}

int64_t nanoseconds(const timespec& t) {
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A change stamps a file with the file system's clock, which may lag the real time by a
// tick, or keeps whole seconds only. A file last changed longer ago than that before a
// read began cannot be changed after the read and keep its times, so the image read may
// stand for it for as long as its times stay the same.
bool settledBefore(const struct stat& st, int64_t readStartNs) {
    const bool wholeSeconds = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
    const int64_t grain = wholeSeconds ? 2'000'000'000 : 50'000'000;
    return std::max(nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)) + grain <= readStartNs;
}

bool storedCrcIs(int fd, uint64_t size, uint32_t crc) {
    uint8_t stored[4];
    ssize_t n;
    do
        n = ::pread(fd, stored, sizeof stored, static_cast<off_t>(size - sizeof stored));
    while (n < 0 && errno == EINTR);
    return n == sizeof stored && getLe32(stored) == crc;
}

std::vector<uint8_t> formatChip(const ChipImage& chip) {
    std::vector<uint8_t> out(chipMagic, chipMagic + sizeof chipMagic);
    out.reserve(chipHeaderSize + chip.bytes.size() + 4);
    putLe32(out, static_cast<uint32_t>(chip.type));
    putLe32(out, static_cast<uint32_t>(chip.bytes.size()));
    out.insert(out.end(), chip.bytes.begin(), chip.bytes.end());
    putLe32(out, crc32(out.data(), out.size()));
    return out;
}

} // namespace

ChipImage erasedChip(int type) {
    return {type, std::vector<uint8_t>(chipType(type).capacity, 0xFF), std::nullopt};
}

StateFolder::StateFolder(const fs::path& dir, std::chrono::milliseconds lockWait) : dir_(dir) {
    // A few rounds at most: each goes round again only when another process made or
    // replaced the folder meanwhile.
    for (int round = 0; round < 8; ++round)
        if (openAndLock(lockWait))
            return;
    throw SimError(std::string(folderWhat) + " " + dir_.string() +
                   " keeps changing while it is opened; try again.");
}

// True once the folder is open, locked and complete; false to go round again.
bool StateFolder::openAndLock(std::chrono::milliseconds lockWait) {
    folder_ = openFolder(dir_, folderWhat);
    if (!folder_) {
        createParentFolders(dir_);
        createWhole(false);
        return false;
    }
    // Checked once locked, with one fstat for all that is asked of it; a folder that
    // fails the check is refused at once, whoever holds its lock.
    std::string holder;
    const bool locked = lockWithin(folder_.get(), lockWait, holder);
    const struct stat st = checkPrivateFolder(folder_.get(), dir_, folderWhat);
    if (!locked)
        throw SimError(std::string(folderWhat) + " " + dir_.string() + " has been locked by " +
                       (holder.empty() ? std::string("another process") : holder) +
                       " for more than " + std::to_string(lockWait.count() / 1000.0).substr(0, 3) +
                       " s: end that process, or try again later.");
    // Locked, but is it still the folder of that name? An empty one is replaced whole at
    // first use by whoever locked it first, which leaves it with no name (no links).
    if (st.st_nlink == 0) {
        folder_.reset();
        return false;
    }
    if (!holdsNeitherFile())
        return true;
    if (createWhole(true)) {
        folder_.reset();
        return false;
    }
    // The folder cannot be replaced (it holds other files, or its parent is closed to
    // this user): filled in place, the state last.
    writeChip(erasedChip(1));
    writeState(AdapterState{});
    return true;
}

bool StateFolder::holdsNeitherFile() const {
    struct stat st {};
    return ::fstatat(folder_.get(), "state", &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
           ::fstatat(folder_.get(), "chip.bin", &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

namespace {

// A new folder's files are written into a private folder beside it, which is then
// renamed into place: a process killed on the way leaves no half folder behind.
class StagingFolder {
public:
    explicit StagingFolder(const fs::path& dir) {
        const fs::path parent = dir.parent_path().empty() ? fs::path(".") : dir.parent_path();
        const std::string prefix = '.' + dir.filename().string() + ".new-";
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = prefix;
            name += std::to_string(random());
            path_ = parent / name;
            if (::mkdir(path_.c_str(), 0700) == 0)
                break;
            if (errno != EEXIST) {
                error_ = errno;
                path_.clear();
                return;
            }
        }
        try {
            makePrivateFolder(path_);
        } catch (const SimError&) {
            error_ = EPERM;
            return;
        }
        fd_.reset(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        error_ = fd_ ? 0 : errno;
    }
    ~StagingFolder() {
        if (path_.empty() || renamed_)
            return;
        if (fd_)
            for (const char* name : {"state", "state.tmp", "chip.bin", "chip.bin.tmp"})
                ::unlinkat(fd_.get(), name, 0);
        ::rmdir(path_.c_str());
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    int fd() const { return fd_.get(); }
    bool usable() const { return static_cast<bool>(fd_); }
    int error() const { return error_; }
    // Into place; false when another process was first (or the folder there is not empty).
    bool renameTo(const fs::path& dir) {
        if (::rename(path_.c_str(), dir.c_str()) != 0) {
            if (errno == EEXIST || errno == ENOTEMPTY)
                return false;
            throw SimError(systemError("Cannot create the folder", dir, errno));
        }
        renamed_ = true;
        const fs::path parent = dir.parent_path().empty() ? fs::path(".") : dir.parent_path();
        FileDescriptor parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (parentFd)
            ::fsync(parentFd.get()); // makes the rename last
        return true;
    }

private:
    fs::path path_;
    FileDescriptor fd_;
    int error_ = 0;
    bool renamed_ = false;
};

} // namespace

// The default state written into a staging folder and renamed to the folder's name,
// over an empty folder when `replacingEmpty`. False when no staging folder can be made
// beside it or an empty folder could not be replaced; a folder made by another process
// first is fine.
bool StateFolder::createWhole(bool replacingEmpty) const {
    StagingFolder staging(dir_);
    if (!staging.usable()) {
        if (replacingEmpty)
            return false;
        throw SimError(systemError("Cannot create the folder", dir_, staging.error()));
    }
    const auto chip = formatChip(erasedChip(1));
    const auto state = formatState(AdapterState{});
    sim::replaceFile(staging.fd(), "chip.bin", chip.data(), chip.size(), dir_ / "chip.bin");
    sim::replaceFile(staging.fd(), "state", state.data(), state.size(), dir_ / "state");
    return staging.renameTo(dir_) || !replacingEmpty;
}

AdapterState StateFolder::readState() const {
    const fs::path path = statePath();
    const auto bytes = readRegularFile(folder_.get(), "state", maxStateSize, path);
    if (!bytes)
        throw SimError("The simulated adapter's state file " + path.string() + " is missing." +
                       resetHint);
    if (bytes->size() > maxStateSize)
        StateParser(std::string_view(), path).corrupt("it is far too large");
    return parseState(*bytes, path);
}

void StateFolder::writeState(const AdapterState& state) const {
    replaceFile("state", formatState(state));
}

std::optional<std::vector<uint8_t>> StateFolder::readFile(const char* name, size_t maxSize) const {
    return readRegularFile(folder_.get(), name, maxSize, dir_ / name);
}

void StateFolder::replaceFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
    sim::replaceFile(folder_.get(), name, bytes.data(), bytes.size(), dir_ / name);
}

ChipImage StateFolder::readChip() const {
    ChipImage chip;
    readChip(chip);
    return chip;
}

void StateFolder::readChip(ChipImage& chip) const {
    const fs::path path = chipPath();
    const auto readError = [&](int error) {
        return SimError(systemError("Cannot read the simulated adapter's file", path, error));
    };
    const auto corrupt = [&](const char* why) {
        return SimError("The simulated adapter's chip image " + path.string() + " is corrupt (" +
                        why + ")." + resetHint);
    };
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const int64_t readStart = nanoseconds(now);
    FileDescriptor fd;
    struct stat st {};
    try {
        fd = openRegularFile(folder_.get(), "chip.bin", path, &st);
    } catch (const SimError&) {
        chip.source.reset();
        throw;
    }
    if (!fd) {
        chip.source.reset();
        throw SimError("The simulated adapter's chip image " + path.string() + " is missing." +
                       resetHint);
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    ChipSource found{path,
                     static_cast<uint64_t>(st.st_dev),
                     static_cast<uint64_t>(st.st_ino),
                     static_cast<int64_t>(st.st_size),
                     nanoseconds(st.st_mtim),
                     nanoseconds(st.st_ctim),
                     0};
    // The same file, untouched since the bytes were read from it: they still hold. A
    // file written anew is another inode with new times; the checksum it carries is a
    // last check against a number reused with times that happen to match.
    if (chip.source) {
        found.storedCrc = chip.source->storedCrc;
        if (found == *chip.source && storedCrcIs(fd.get(), size, found.storedCrc))
            return;
    }
    chip.source.reset();
    if (size < chipHeaderSize + 4 ||
        size > chipHeaderSize + chipTypes[chipTypeCount - 1].capacity + 4)
        throw corrupt("its size does not match any chip");
    // Header, contents and checksum in one read, straight into the chip's buffer: this runs
    // at every transfer.
    uint8_t header[chipHeaderSize];
    uint8_t stored[4];
    chip.bytes.resize(size - chipHeaderSize - 4);
    iovec parts[3] = {
        {header, sizeof header}, {chip.bytes.data(), chip.bytes.size()}, {stored, sizeof stored}};
    ssize_t n;
    do
        n = ::preadv(fd.get(), parts, 3, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        throw readError(errno);
    if (static_cast<uint64_t>(n) != size)
        throw corrupt("it changed while it was read");
    if (std::memcmp(header, oldChipMagic, sizeof oldChipMagic) == 0)
        throw corrupt(oldVersion);
    if (std::memcmp(header, chipMagic, sizeof chipMagic) != 0)
        throw corrupt("it is not a chip image of this version");
    const uint32_t type = getLe32(header + 8);
    const uint32_t capacity = getLe32(header + 12);
    if (!isChipType(type) || capacity != chipType(static_cast<int>(type)).capacity)
        throw corrupt("its chip type is not valid");
    if (capacity != chip.bytes.size())
        throw corrupt("its size does not match the chip");
    if (getLe32(stored) != crc32(chip.bytes.data(), capacity, crc32(header, sizeof header)))
        throw corrupt("its checksum does not match");
    chip.type = static_cast<int>(type);
    if (settledBefore(st, readStart)) {
        found.storedCrc = getLe32(stored);
        chip.source = std::move(found);
    }
}

void StateFolder::writeChip(const ChipImage& chip) const {
    replaceFile("chip.bin", formatChip(chip));
}

namespace {

constexpr char volatileMagic[4] = {'C', 'V', 'X', 'V'};
constexpr size_t volatileSize = sizeof volatileMagic + 8 + 4 + 4 + 8 + 4;

// The volatile file, opened for reading and writing in place: never through a link,
// and only a regular file (a FIFO must not hang the call).
int openVolatile(int folderFd, bool create) {
    const int fd =
        ::openat(folderFd, "chip.volatile",
                 O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    // 0600 whatever the umask made it: under umask 0777 it would be 0000, and no
    // later open but root's could read it.
    if ((st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// The file is opened once for the read and the write of a transfer, and a record the
// same as the one read is not written again: a transfer repeated (the same block read
// again) costs one read of 32 bytes.
std::optional<VolatileChipState> StateFolder::readVolatile() const {
    volatileBytes_.clear();
    if (!volatileFd_)
        volatileFd_.reset(openVolatile(folder_.get(), true));
    if (!volatileFd_)
        return std::nullopt;
    uint8_t bytes[volatileSize];
    ssize_t n;
    do
        n = ::pread(volatileFd_.get(), bytes, sizeof bytes, 0);
    while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof bytes))
        volatileBytes_.assign(bytes, bytes + sizeof bytes);
    if (n != static_cast<ssize_t>(sizeof bytes) ||
        std::memcmp(bytes, volatileMagic, sizeof volatileMagic) != 0 ||
        getLe32(bytes + volatileSize - 4) != crc32(bytes, volatileSize - 4))
        return std::nullopt;
    const uint8_t* p = bytes + sizeof volatileMagic;
    VolatileChipState state;
    state.plugEvents = uint64_t(getLe32(p)) | uint64_t(getLe32(p + 4)) << 32;
    state.chipType = static_cast<int>(getLe32(p + 8));
    state.addressCounter = getLe32(p + 12);
    state.busyUntilNs =
        static_cast<int64_t>(uint64_t(getLe32(p + 16)) | uint64_t(getLe32(p + 20)) << 32);
    return state;
}

void StateFolder::writeVolatile(const VolatileChipState& state) const {
    std::vector<uint8_t> bytes(volatileMagic, volatileMagic + sizeof volatileMagic);
    putLe32(bytes, static_cast<uint32_t>(state.plugEvents));
    putLe32(bytes, static_cast<uint32_t>(state.plugEvents >> 32));
    putLe32(bytes, static_cast<uint32_t>(state.chipType));
    putLe32(bytes, state.addressCounter);
    putLe32(bytes, static_cast<uint32_t>(static_cast<uint64_t>(state.busyUntilNs)));
    putLe32(bytes, static_cast<uint32_t>(static_cast<uint64_t>(state.busyUntilNs) >> 32));
    putLe32(bytes, crc32(bytes.data(), bytes.size()));
    if (bytes == volatileBytes_)
        return;
    if (!volatileFd_)
        volatileFd_.reset(openVolatile(folder_.get(), true));
    if (!volatileFd_)
        throw SimError(systemError("Cannot write the simulated adapter's file", volatilePath(),
                                   errno ? errno : EINVAL));
    // One small write at offset 0: a reader sees the old or the new record, and the
    // checksum turns anything else into a chip just powered up.
    ssize_t n;
    do
        n = ::pwrite(volatileFd_.get(), bytes.data(), bytes.size(), 0);
    while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(bytes.size()))
        throw SimError(systemError("Cannot write the simulated adapter's file", volatilePath(),
                                   n < 0 ? errno : ENOSPC));
    volatileBytes_ = std::move(bytes);
}

void StateFolder::forgetVolatile() const {
    ::unlinkat(folder_.get(), "chip.volatile", 0);
    volatileFd_.reset();
    volatileBytes_.clear();
}

WireTrace StateFolder::readTrace() const {
    const auto bytes = readFile("trace", WireTrace::maxFileSize);
    if (!bytes)
        return {};
    auto trace = WireTrace::parse(*bytes); // refuses one that is too large
    if (!trace)
        throw SimError("The simulated adapter's wire trace " + tracePath().string() +
                       " is damaged. Run \"corvanex-sim trace on\" to start a new one.");
    return std::move(*trace);
}

void StateFolder::writeTrace(const WireTrace& trace) const {
    replaceFile("trace", trace.serialise());
}

void StateFolder::reset() {
    AdapterState fresh;
    try {
        const AdapterState old = readState();
        fresh.plugEvents = old.plugEvents + (old.plugged ? 0 : 1);
    } catch (const SimError&) {
        // Nothing to go on from: the count starts again.
    }
    writeChip(erasedChip(1));
    writeState(fresh);
    forgetVolatile();
    ::unlinkat(folder_.get(), "trace", 0);
}

} // namespace corvanex::sim
