// SPDX-License-Identifier: MIT
// The real system calls behind LinuxCalls.
#include "LinuxCalls.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace parvex::i2cdev {

namespace {

// Each call maps straight onto its system call and turns a failure into -errno. The adapter can
// therefore test for a result below 0 and hand the negated result to its error texts.
class RealCalls : public LinuxCalls {
public:
    int open(const std::string& path) override {
        // O_CLOEXEC keeps the descriptor out of programs this process starts. O_NOCTTY keeps a
        // terminal from becoming the controlling one.
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return -errno;
        // Only a character device takes the bus's ioctls; a file put in its place does not.
        struct stat status {};
        if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) {
            ::close(fd);
            return -ENOTTY;
        }
        return fd;
    }

    void close(int fd) override { ::close(fd); }

    int functionality(int fd, unsigned long& bits) override {
        return ::ioctl(fd, I2C_FUNCS, &bits) < 0 ? -errno : 0;
    }

    int useAddress(int fd, uint8_t device7, bool force) override {
        const unsigned long address = device7;
        // The address goes as the ioctl's value argument, not through a pointer.
        return ::ioctl(fd, force ? I2C_SLAVE_FORCE : I2C_SLAVE, address) < 0 ? -errno : 0;
    }

    int transfer(int fd, i2c_msg* messages, uint32_t count) override {
        i2c_rdwr_ioctl_data data{messages, count};
        return ::ioctl(fd, I2C_RDWR, &data) < 0 ? -errno : 0;
    }

    std::optional<std::string> readText(const std::string& path) override {
        std::ifstream in(path);
        std::string line;
        // Only the first line is kept, and getline drops its line end.
        if (!in || !std::getline(in, line))
            return std::nullopt;
        return line;
    }

    std::vector<std::string> entries(const std::string& folder) override {
        std::vector<std::string> names;
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            return names;
        // Names starting with '.' are skipped, which drops "." and "..".
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        ::closedir(dir);
        return names;
    }

    bool exists(const std::string& path) override {
        struct stat status {};
        // stat follows links, so a dangling link counts as absent.
        return ::stat(path.c_str(), &status) == 0;
    }

    std::optional<Owner> ownerOf(const std::string& path) override {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0)
            return std::nullopt;
        Owner owner;
        // getgrgid_r gets a fixed 16384-byte buffer. If the lookup fails or finds no group, the
        // numeric gid stands in as the name.
        std::vector<char> buffer(16384);
        group entry{};
        group* found = nullptr;
        if (::getgrgid_r(status.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
            owner.group = found->gr_name;
        else
            owner.group = std::to_string(status.st_gid);
        // Both the read and the write bit are needed, since the bus is opened O_RDWR.
        owner.groupMayUse = (status.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
        return owner;
    }

    std::chrono::steady_clock::time_point now() override {
        return std::chrono::steady_clock::now();
    }

    void pause(std::chrono::microseconds duration) override {
        std::this_thread::sleep_for(duration);
    }
};

} // namespace

LinuxCalls& linuxCalls() {
    // Created on first use and shared by every caller for the rest of the program.
    static RealCalls calls;
    return calls;
}

} // namespace parvex::i2cdev
