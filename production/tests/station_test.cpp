// SPDX-License-Identifier: MIT
// Three stations on three simulated adapters: chips put in and taken away (nak 50H / nak
// off), an adapter pulled out and put back, transfers failing at random. Afterwards every
// serial handed out is in the log exactly once, pass or void, and every chip that passed
// holds the image, its own fields and a correct CRC.
#include "ApiAdapter.h"
#include "Crc.h"
#include "Numbers.h"
#include "SimulatedAdapterTest.h"
#include "Station.h"
#include "Unit.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <fstream>
#include <map>
#include <random>
#include <thread>

namespace parvex::production {
namespace {

using corvanex::sim::SimControl;
using namespace std::chrono_literals;

const std::string jobText =
    "chip = \"24C02\"\nimage = \"image.bin\"\n"
    "[serial]\nfirst = 1000\nlast = 1999\n"
    "[[field]]\nname = \"serial\"\nkind = \"decimal\"\nat = 0x20\nsize = 6\n"
    "[[field]]\nname = \"mac\"\nkind = \"mac\"\nat = 0x30\n"
    "base = \"02:00:00:00:10:00\"\n"
    "[[field]]\nname = \"crc\"\nkind = \"crc16\"\nat = 0x26\nfrom = 0\n"
    "length = 0x26\n";

// What the stations reported, awaited by the test's thread.
class Board {
public:
    void update(const StationStatus& status) {
        std::lock_guard lock(mutex_);
        latest_[status.name] = status;
        changed_.notify_all();
    }
    // Waits until `ready` holds for the station's status. The limit only keeps a broken
    // station from hanging the suite.
    template <class Ready> StationStatus await(const std::string& name, Ready ready) {
        std::unique_lock lock(mutex_);
        const bool reached = changed_.wait_for(
            lock, 60s, [&] { return latest_.count(name) && ready(latest_[name]); });
        EXPECT_TRUE(reached) << name << " is "
                             << (latest_.count(name) ? stationStateName(latest_[name].state) : "?");
        return latest_[name];
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, StationStatus> latest_;
};

unsigned results(const StationStatus& s) {
    return s.passed + s.failed + s.refused;
}

bool waiting(const StationStatus& s) {
    return s.state == StationState::Waiting || s.state == StationState::NoAdapter;
}

class StationTest : public eeprom::testing::SimulatedAdapterTest {
protected:
    void SetUp() override {
        SimulatedAdapterTest::SetUp();
        sim().setDeviceCount(3);
        for (uint32_t d = 0; d < 3; ++d)
            device(d).setNakAddress(0x50); // no chip in any socket yet
        image_ = eeprom::testing::randomBytes(0x20, 7);
        std::ofstream(dir_ / "image.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(image_.data()), 0x20);
        job_ = parseJob(jobText, (dir_ / "job.toml").string(), dir_.string());
        adapter_ = std::make_unique<ApiAdapter>(loadCorvaneLibraryByName);
        ASSERT_EQ(adapter_->loadError(), "");
    }
    SimControl device(uint32_t d) const { return SimControl(stateDir_, d); }
    std::string log() const { return (dir_ / "log.jsonl").string(); }

    // A new, erased chip put into the socket of station `d`.
    void insert(uint32_t d) {
        device(d).writeChip(std::vector<uint8_t>(256, 0xFF));
        device(d).setNakAddress(std::nullopt);
    }

    // The chip of a passed unit against the unit rendered independently of the station.
    void expectProgrammed(uint32_t d, uint64_t serial) {
        const auto chip = device(d).readChip();
        const UnitImage unit = renderUnit(job_, serial, 0);
        for (const auto& segment : unit.image)
            for (size_t i = 0; i < segment.bytes.size(); ++i)
                ASSERT_EQ(chip[segment.address + i], segment.bytes[i])
                    << "serial " << serial << " at " << segment.address + i;
        EXPECT_TRUE(std::equal(image_.begin(), image_.end(), chip.begin()));
        char digits[7];
        std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(serial));
        EXPECT_EQ(std::string(chip.begin() + 0x20, chip.begin() + 0x26), digits);
        const uint16_t crc = crc16Ccitt(std::span(chip.data(), 0x26));
        EXPECT_EQ(chip[0x26] << 8 | chip[0x27], crc);
    }

    std::vector<uint8_t> image_;
    Job job_;
    std::unique_ptr<ApiAdapter> adapter_;
};

TEST_F(StationTest, threeStationsThroughInsertsRemovalsUnplugsAndFaults) {
    Batch batch(job_, log());
    Board board;
    std::atomic<bool> stop{false};
    std::vector<StationConfig> configs;
    for (uint32_t d = 0; d < 3; ++d)
        configs.push_back({"adapter " + std::to_string(d), adapter_.get(), d});
    std::thread gang([&] {
        runStations(configs, batch, stop, [&](const StationStatus& s) { board.update(s); });
    });

    std::mt19937 random(27);
    std::map<uint64_t, std::string> passed; // serial -> station
    for (int round = 0; round < 6; ++round) {
        std::vector<unsigned> before(3);
        for (uint32_t d = 0; d < 3; ++d) {
            before[d] = results(board.await(configs[d].name, waiting));
            if (random() % 3 == 0)
                device(d).failNextTransfers(1 + random() % 3);
            insert(d);
        }
        if (round == 2) { // pulled out while the others work, and put back
            device(1).unplug();
            board.await(configs[1].name, [](const StationStatus& s) {
                return s.state == StationState::NoAdapter || s.state == StationState::Fail ||
                       s.state == StationState::Pass || s.state == StationState::Refused;
            });
            device(1).plug();
        }
        for (uint32_t d = 0; d < 3; ++d) {
            const auto done = board.await(
                configs[d].name, [&](const StationStatus& s) { return results(s) > before[d]; });
            if (done.state == StationState::Pass) {
                ASSERT_TRUE(done.serial);
                passed[*done.serial] = configs[d].name;
                expectProgrammed(d, *done.serial);
            }
            device(d).failNextTransfers(0);
            device(d).setNakAddress(0x50);
        }
    }
    stop = true;
    gang.join();

    // Every serial handed out, once; the passes with their own fields.
    std::ifstream in(log());
    std::map<uint64_t, int> seen;
    int passes = 0;
    for (std::string text; std::getline(in, text);) {
        const auto line = nlohmann::json::parse(text);
        if (line["serial"].is_null()) {
            EXPECT_EQ(line["result"], "refused");
            continue;
        }
        const uint64_t serial = line["serial"];
        ++seen[serial];
        EXPECT_TRUE(line["result"] == "pass" || line["result"] == "void") << text;
        if (line["result"] == "pass") {
            ++passes;
            EXPECT_EQ(passed[serial], line["station"]) << text;
            EXPECT_EQ(line["fields"]["serial"], std::to_string(serial));
            EXPECT_EQ(
                line["fields"]["mac"],
                "02:00:00:00:" + toolbox::hexByte(static_cast<uint8_t>(0x10 + (serial >> 8))) +
                    ":" + toolbox::hexByte(static_cast<uint8_t>(serial)));
            EXPECT_EQ(line["cause"], "");
        } else {
            EXPECT_NE(line["cause"], "") << text;
        }
    }
    EXPECT_EQ(passes, static_cast<int>(passed.size()));
    EXPECT_GT(passes, 6);
    const uint64_t next = *batch.nextSerial();
    for (uint64_t s = 1000; s < next; ++s)
        EXPECT_EQ(seen[s], 1) << "serial " << s;
    EXPECT_EQ(seen.size(), next - 1000);
}

TEST_F(StationTest, aFailedUnitIsNotTriedAgainUntilTakenAway) {
    Batch batch(job_, log());
    Board board;
    std::atomic<bool> stop{false};
    const StationConfig config{"adapter 0", adapter_.get(), 0};
    std::thread station(
        [&] { runStation(config, batch, stop, [&](const StationStatus& s) { board.update(s); }); });
    board.await(config.name, waiting);
    device(0).setWriteProtect(true); // the chip takes the bytes and keeps none
    insert(0);
    const auto failed = board.await(config.name, [](const StationStatus& s) { return s.failed; });
    EXPECT_EQ(failed.state, StationState::Fail);
    EXPECT_EQ(failed.serial, 1000u);
    EXPECT_NE(failed.cause.find("mismatch"), std::string::npos) << failed.cause;
    device(0).setWriteProtect(false);
    // Left in the socket, it is not tried again: taken away and put back, it is a new
    // unit with the next serial, not a third.
    device(0).setNakAddress(0x50);
    board.await(config.name, waiting);
    EXPECT_EQ(batch.nextSerial(), 1001u);
    insert(0);
    const auto done = board.await(config.name, [](const StationStatus& s) { return s.passed; });
    EXPECT_EQ(done.serial, 1001u);
    expectProgrammed(0, 1001);
    stop = true;
    station.join();
}

TEST_F(StationTest, aChipOfAnotherTypeIsRefusedWithoutASerial) {
    Batch batch(job_, log());
    Board board;
    std::atomic<bool> stop{false};
    const StationConfig config{"adapter 0", adapter_.get(), 0};
    fitChip(6, 5); // a 24C64 with contents that show its two address bytes
    std::thread station(
        [&] { runStation(config, batch, stop, [&](const StationStatus& s) { board.update(s); }); });
    device(0).setNakAddress(std::nullopt);
    const auto refused = board.await(config.name, [](const StationStatus& s) { return s.refused; });
    EXPECT_EQ(refused.state, StationState::Refused);
    EXPECT_EQ(refused.serial, std::nullopt);
    EXPECT_EQ(batch.nextSerial(), 1000u);
    stop = true;
    station.join();
}

} // namespace
} // namespace parvex::production
