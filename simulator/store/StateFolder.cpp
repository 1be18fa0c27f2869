// SPDX-License-Identifier: MIT
// The state folder itself: opening and locking it, making it whole at first use, and
// starting it over. The work that spans several files (DeviceWork.cpp) is apart.
#include "StateStore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanex::sim {
namespace fs = std::filesystem;

namespace {

constexpr char folderWhat[] = "The simulated adapter's state folder";

} // namespace

fs::path deviceFolder(const fs::path& root, uint32_t device) {
    const fs::path dir = folderName(root);
    return device == 0 ? dir : dir / ("device" + std::to_string(device));
}

fs::path folderName(const fs::path& dir) {
    std::string name = dir.native();
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    return name;
}

StateFolder::StateFolder(const fs::path& dir, std::chrono::milliseconds lockWait)
    : dir_(folderName(dir)), state_(folder_, dir_), chip_(folder_, dir_), volatile_(folder_),
      trace_(folder_, dir_) {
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
    // Checked once locked, as the folder may have been replaced meanwhile; and before the
    // lock is waited for, when it is taken: a folder of another user, or one others may
    // reach, is refused at once, whoever holds its lock.
    std::string holder;
    bool locked = ::flock(folder_.get(), LOCK_EX | LOCK_NB) == 0;
    if (!locked) {
        checkPrivateFolder(folder_.get(), dir_, folderWhat);
        locked = lockWithin(folder_.get(), lockWait, holder);
    }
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
    chip_.write(erasedChip(1));
    state_.write(AdapterState{});
    return true;
}

ChipImage StateFolder::readChip() {
    ChipImage chip;
    chip_.read(chip);
    return chip;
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

std::optional<std::vector<uint8_t>> StateFolder::readFile(const char* name, size_t maxSize) const {
    return readRegularFile(folder_.get(), name, maxSize, dir_ / name);
}

void StateFolder::replaceFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    sim::replaceFile(folder_.get(), name, bytes.data(), bytes.size(), dir_ / name);
}
namespace {

bool emptyFolder(int folderFd, const char* name) {
    const int fd = ::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    bool empty = true;
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            empty = false;
    ::closedir(dir);
    return empty;
}

// Whether the regular file `name` of the folder starts with `magic`; false for one that
// is missing, unreadable or not a regular file.
bool startsWith(int folderFd, const char* name, std::string_view magic, const fs::path& shown) {
    try {
        const FileDescriptor fd = openRegularFile(folderFd, name, shown);
        if (!fd)
            return false;
        std::vector<uint8_t> head(magic.size());
        return readFully(fd.get(), head.data(), head.size(), shown) == magic.size() &&
               std::equal(head.begin(), head.end(), magic.begin());
    } catch (const SimError&) {
        return false;
    }
}

// An empty folder in a file's place counts as no file: reset removes it.
bool exists(int folderFd, const char* name) {
    struct stat st {};
    if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno != ENOENT;
    return !S_ISDIR(st.st_mode) || st.st_nlink > 2 || !emptyFolder(folderFd, name);
}

} // namespace

// Both files' magic, whatever their version.
bool StateFolder::recognisablyOurs() const {
    if (!exists(folder_.get(), "state") && !exists(folder_.get(), "chip.bin"))
        return true;
    return startsWith(folder_.get(), "state", "corvanex-sim-state ", state_.path()) ||
           startsWith(folder_.get(), "chip.bin", "CVXCHIP", chip_.path());
}

SimError StateFolder::notOurs() const {
    return SimError("The folder " + dir_.string() +
                    " does not look like the simulated adapter's state folder: its files "
                    "\"state\" and \"chip.bin\" were not written by the simulator. Name "
                    "another folder (--state-dir or CORVANEX_SIM_STATE_DIR); \"corvanex-sim "
                    "reset\" would replace them, and is refused here.");
}

AdapterState StateFolder::readState() {
    AdapterState state = readStateFile();
    if (state.pendingReset || state.pendingDeviceCount)
        state = finishPending(std::move(state));
    return state;
}

// The user's own file of that name, in a folder named by mistake, is not called corrupt,
// and no reset that would replace it is offered.
AdapterState StateFolder::readStateFile() {
    const auto bytes = state_.readBytes();
    if (!StateFile::writtenBySimulator(bytes) && !recognisablyOurs())
        throw notOurs();
    return state_.parse(bytes);
}

// The names the folder's files have, and their temporaries.
constexpr const char* fileNames[] = {"state",         "state.tmp",    "chip.bin",
                                     "chip.bin.tmp",  "chip.journal", "chip.journal.tmp",
                                     "chip.volatile", "trace",        "trace.tmp"};

void StateFolder::removeFoldersInPlaceOfFiles() {
    for (const char* name : fileNames) {
        struct stat st {};
        if (::fstatat(folder_.get(), name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
            continue;
        if (::unlinkat(folder_.get(), name, AT_REMOVEDIR) != 0)
            throw SimError("The folder " + (dir_ / name).string() +
                           " stands where the simulated adapter keeps a file, and reset cannot "
                           "remove it (" +
                           std::strerror(errno) +
                           "): move it away, then run \"corvanex-sim reset\" again.");
    }
}

void StateFolder::reset() {
    if (!recognisablyOurs())
        throw notOurs();
    removeFoldersInPlaceOfFiles();
    AdapterState intent;
    intent.pendingReset = true;
    try {
        const AdapterState old = state_.parse(state_.readBytes());
        intent.plugEvents = old.plugEvents + (old.plugged ? 0 : 1);
    } catch (const SimError&) {
        // Nothing to go on from: the count starts again.
    }
    state_.write(intent);
    finishReset(intent);
}

} // namespace corvanex::sim
