// SPDX-License-Identifier: MIT
// One of the processes the simulator's soak test runs at once on a shared state folder:
// for a given time it plugs and pulls the adapter, writes whole chip images through the
// library and through SimControl, reads them back both ways and changes the switches, in
// random order. It ends with 0; with 3 when it read a torn image, 4 when the state folder
// could not be read or written. The test kills some of these midway.
//
// Usage: soak_sim_worker WRITER SEED MILLISECONDS  (the folder from CORVANEX_SIM_STATE_DIR)
#include "CorvaneX.h"
#include "SimControl.h"
#include "TaggedImage.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

using corvanex::sim::SimControl;

namespace {

constexpr uint32_t ChipType = CORVANE_24C64;
constexpr size_t ChipSize = 8192;

int torn(const char* how) {
    std::fprintf(stderr, "soak_sim_worker: a torn chip image %s\n", how);
    return 3;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: soak_sim_worker WRITER SEED MILLISECONDS\n");
        return 2;
    }
    const auto writer = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    std::mt19937 rng(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)));
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(argv[3]));

    SimControl sim;
    uint32_t count = 0;
    bool open = false;
    try {
        while (std::chrono::steady_clock::now() < deadline) {
            switch (rng() % 10) {
            case 0:
            case 1:
            case 2:
                rng() % 2 ? sim.plug() : sim.unplug();
                break;
            case 3:
            case 4: {
                if (!open)
                    open = Corvane_OpenDevice(0) != CORVANE_INVALID_HANDLE;
                const auto image = Soak::taggedImage(Soak::imageTag(writer, ++count), ChipSize);
                // Fails when the adapter was pulled since the open; open again next time.
                if (open && !Corvane_WriteEEPROM(0, ChipType, 0, ChipSize, image.data()))
                    open = false;
                break;
            }
            case 5: {
                std::vector<uint8_t> image(ChipSize);
                if (open && Corvane_ReadEEPROM(0, ChipType, 0, ChipSize, image.data())) {
                    if (!Soak::tagOfImage(image))
                        return torn("read through the library");
                } else {
                    open = false;
                }
                break;
            }
            case 6:
                sim.writeChip(Soak::taggedImage(Soak::imageTag(writer, ++count), ChipSize));
                break;
            case 7:
                if (!Soak::tagOfImage(sim.readChip()))
                    return torn("read through SimControl");
                break;
            case 8:
                sim.setSwitches(static_cast<uint8_t>(rng()));
                sim.status();
                break;
            default:
                std::this_thread::sleep_for(std::chrono::microseconds(rng() % 2000));
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak_sim_worker: %s\n", e.what());
        return 4;
    }
    Corvane_CloseDevice(0);
    return 0;
}
