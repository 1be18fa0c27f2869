// SPDX-License-Identifier: MIT
// The counter file and the recovery of a batch after a run that ended without warning:
// no serial given twice, none lost without a void line.
#include "Batch.h"
#include "TestFolder.h"

#include <nlohmann/json.hpp>

#include <map>
#include <sstream>
#include <sys/stat.h>

namespace parvex::production {
namespace {

class CounterTest : public testing::TestFolder {
protected:
    // A 24C02 job with serials 1 to 10, no image and no fields, and its counter kept in the test's
    // folder.
    Job job() {
        Job j;
        j.path = "job.toml";
        j.chip = eeprom::findChipType("24C02");
        j.first = 1;
        j.last = 10;
        j.counterPath = path("job.counter");
        return j;
    }
    // Each line of the log parsed; fails the test on a line that does not parse.
    std::vector<nlohmann::json> logLines() {
        std::vector<nlohmann::json> lines;
        std::istringstream in(read("log.jsonl"));
        // parse throws on a line that is not JSON, which fails the test.
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
};

// A commit writes "next N\n", and a stale .tmp file left beside the counter must be gone after the
// next commit.
TEST_F(CounterTest, commitIsReadBackAndLeavesNoTemporary) {
    SerialCounter counter(path("c"));
    EXPECT_EQ(counter.read(), std::nullopt);
    counter.commit(17);
    EXPECT_EQ(counter.read(), 17u);
    EXPECT_EQ(read("c"), "next 17\n");
    put("c.tmp", "next 99\n"); // left by a run killed while writing it
    counter.commit(18);
    EXPECT_EQ(counter.read(), 18u);
    EXPECT_FALSE(std::filesystem::exists(path("c.tmp")));
}

// The damaged texts cover an empty file, a missing number, a missing line end, a negative number,
// two lines and a missing keyword.
TEST_F(CounterTest, refusesALinkAndADamagedFile) {
    put("target", "next 5\n");
    std::filesystem::create_symlink(path("target"), path("link"));
    EXPECT_THROW(SerialCounter(path("link")).read(), ProductionError);
    for (const char* damaged : {"", "next\n", "next 5", "next -5\n", "next 5\nnext 6\n", "5\n"}) {
        put("bad", damaged);
        EXPECT_THROW(SerialCounter(path("bad")).read(), ProductionError) << damaged;
    }
}

// Right after serial 1 is given, the counter already says 2, so a crash cannot give 1 a second
// time. Once 3 is given the counter reads 4 and no further serials come.
TEST_F(CounterTest, serialsAreCommittedBeforeTheyAreGivenAndEndWithTheRange) {
    auto j = job();
    j.last = 3;
    Batch batch(j, path("log.jsonl"));
    EXPECT_EQ(batch.takeSerial(), 1u);
    EXPECT_EQ(SerialCounter(j.counterPath).read(), 2u);
    EXPECT_EQ(batch.takeSerial(), 2u);
    EXPECT_EQ(batch.takeSerial(), 3u);
    EXPECT_EQ(SerialCounter(j.counterPath).read(), 4u);
    EXPECT_EQ(batch.takeSerial(), std::nullopt);
    EXPECT_EQ(batch.nextSerial(), std::nullopt);
}

struct Recovery {
    const char* name;
    std::optional<std::string> counter; // the file's text, none: no file
    std::string log;
    const char* error;            // a part of the refusal, or null
    std::optional<uint64_t> next; // the serial given next
    std::vector<uint64_t> voided; // serials the recovery records as void
    bool cutLine = false;
};

void PrintTo(const Recovery& c, std::ostream* os) {
    *os << c.name;
}

class RecoveryTest : public CounterTest, public ::testing::WithParamInterface<Recovery> {};

// A minimal log line holding only a serial and a result.
std::string line(uint64_t serial, const char* result = "pass") {
    return "{\"serial\":" + std::to_string(serial) + ",\"result\":\"" + result + "\"}\n";
}

// Error cases must throw with the expected text and leave the log untouched. Otherwise the test
// checks the next serial, gathers the void lines written by the recovery (station "restart"), and
// requires each serial below the next to appear in the log exactly once.
TEST_P(RecoveryTest, neitherReusesNorSkips) {
    const Recovery& c = GetParam();
    if (c.counter)
        put("job.counter", *c.counter);
    put("log.jsonl", c.log);
    if (c.error) {
        try {
            Batch batch(job(), path("log.jsonl"));
            FAIL() << "taken";
        } catch (const ProductionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        EXPECT_EQ(read("log.jsonl"), c.log); // nothing written
        return;
    }
    Batch batch(job(), path("log.jsonl"));
    EXPECT_EQ(batch.nextSerial(), c.next);
    std::vector<uint64_t> voided;
    std::map<uint64_t, int> seen;
    for (const auto& l : logLines()) {
        // A line without a serial (a note of the restart) has nothing to count.
        if (!l.contains("serial") || l["serial"].is_null())
            continue;
        ++seen[l["serial"].get<uint64_t>()];
        if (l.value("station", "") == "restart") {
            EXPECT_EQ(l.value("result", ""), "void");
            voided.push_back(l["serial"]);
        }
    }
    EXPECT_EQ(voided, c.voided);
    // When the batch is complete there is no next serial, so 11 makes the loop check every serial
    // from 1 to 10.
    for (uint64_t s = 1; s < c.next.value_or(11); ++s)
        EXPECT_EQ(seen[s], 1) << "serial " << s;
    // The recovery notes once for each serial it voids, plus once for a cut line.
    EXPECT_EQ(batch.recoveryNotes().size(), c.voided.size() + (c.cutLine ? 1 : 0));
    // A second start finds nothing more to mend.
    Batch again(job(), path("log.jsonl"));
    EXPECT_TRUE(again.recoveryNotes().empty());
}

// killedAfterTaking: the counter says 4 but only 1 and 2 are logged, so 3 was taken and is voided.
// killedTwiceInARow voids 2 and 5. killedMidLine loses serial 2 with its cut line, so 2 is voided.
// batchComplete voids all ten. counterBehindLog has serial 2 logged while the counter would give 2
// next.
const Recovery recoveries[] = {
    {"fresh", std::nullopt, "", nullptr, 1, {}},
    {"allRecorded", "next 4\n", line(1) + line(2, "void") + line(3), nullptr, 4, {}},
    {"killedAfterTaking", "next 4\n", line(1) + line(2), nullptr, 4, {3}},
    {"killedTwiceInARow", "next 6\n", line(1) + line(3) + line(4), nullptr, 6, {2, 5}},
    {"killedMidLine", "next 3\n", line(1) + "{\"serial\":2,\"res", nullptr, 3, {2}, true},
    {"batchComplete", "next 11\n", "", nullptr, std::nullopt, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"refusedLinesHaveNoSerial",
     "next 2\n",
     "{\"serial\":null,\"result\":\"refused\"}\n" + line(1),
     nullptr,
     2,
     {}},
    {"counterMissing",
     std::nullopt,
     line(1),
     "is missing, but the log already holds serials up to 1",
     std::nullopt,
     {}},
    {"counterBehindLog",
     "next 2\n",
     line(1) + line(2),
     "the counter file is older than the log",
     std::nullopt,
     {}},
    {"counterDamaged", "nxt 4\n", "", "is damaged", std::nullopt, {}},
    {"counterBeforeFirst", "next 0\n", "", "which is not a serial of this job", std::nullopt, {}},
    {"counterPastRange", "next 12\n", "", "which is not a serial of this job", std::nullopt, {}},
    {"logNotJson", "next 1\n", "hello\n", "holds a line that is not JSON", std::nullopt, {}},
};

// Each case is named after its `name` field.
INSTANTIATE_TEST_SUITE_P(Table, RecoveryTest, ::testing::ValuesIn(recoveries),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace parvex::production
