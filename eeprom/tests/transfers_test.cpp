// SPDX-License-Identifier: MIT
// The chunk loop: chunk boundaries, one retry, the failing chunk's address, the stop.
#include "ChipInMemory.h"
#include "Transfers.h"

#include <gtest/gtest.h>

#include <set>

namespace parvex::eeprom {
namespace {

// Chunks are cut at multiples of size counted from address 0, not from start. For 13H plus 300
// bytes: 13H to 80H is 6DH, then 80H bytes, then 100H to 13FH is 3FH. A zero length gives no
// chunks. The last row ends exactly at 2^32.
TEST(Chunks, CutAtEveryMultipleOfTheChunkSize) {
    struct Row {
        uint32_t start, length, size;
        std::vector<Chunk> chunks;
    } rows[] = {
        {0, 256, 128, {{0, 128}, {128, 128}}},
        {0x13, 300, 128, {{0x13, 0x6D}, {0x80, 0x80}, {0x100, 0x3F}}},
        {5, 3, 128, {{5, 3}}},
        {0, 0, 128, {}},
        {0xFFFFFF00, 0x100, 0x80, {{0xFFFFFF00, 0x80}, {0xFFFFFF80, 0x80}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(planChunks(row.start, row.length, row.size), row.chunks) << row.start;
}

// Write chunks hold whole pages. Read chunks stay between 256 and 16384 bytes, are whole pages,
// and split any chip into at most 32.
TEST(Chunks, WriteChunksAreWholePagesAndReadChunksStayInBounds) {
    for (size_t type = 0; type < chipTypes().size(); ++type) {
        const ChipType& chip = chipTypes()[type];
        EXPECT_EQ(writeChunkSize(chip) % chip.pageSize, 0u) << chip.name;
        EXPECT_GE(readChunkSize(chip), 256u) << chip.name;
        EXPECT_LE(readChunkSize(chip), 16384u) << chip.name;
        EXPECT_LE(chip.capacity / readChunkSize(chip), 32u) << chip.name;
        EXPECT_EQ(readChunkSize(chip) % chip.pageSize, 0u) << chip.name;
    }
}

// Starting at 1F0H, the first chunk is only 10H bytes up to the 200H boundary, then 200H bytes,
// then the rest: 1000 - 16 - 512 = 472 = 1D8H.
TEST(ChunkedTransfers, WriteAndReadBackAnUnalignedRange) {
    ChipInMemory chip(CORVANE_24C64); // 32-byte pages, 512-byte write chunks
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 13);
    std::vector<uint64_t> progress;
    TransferHooks hooks;
    hooks.progress = [&](uint64_t done) { progress.push_back(done); };

    auto outcome =
        writeChunks(chip, 0, chipTypes()[CORVANE_24C64], 0x1F0, 1000, data.data(), hooks);
    EXPECT_EQ(outcome.status, TransferOutcome::Status::Done);
    EXPECT_EQ(outcome.done, 1000u);
    const std::vector<Chunk> written{{0x1F0, 0x10}, {0x200, 0x200}, {0x400, 0x1D8}};
    EXPECT_EQ(chip.calls, written);
    // Progress is cumulative after each chunk: 16, 16 + 512 = 210H, then 1000.
    EXPECT_EQ(progress, (std::vector<uint64_t>{0x10, 0x210, 1000}));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), chip.memory.begin() + 0x1F0));
    // The bytes just before and just after the range stay at FFH, so nothing was written outside
    // it.
    EXPECT_EQ(chip.memory[0x1EF], 0xFF);
    EXPECT_EQ(chip.memory[0x1F0 + 1000], 0xFF);

    std::vector<uint8_t> back(1000);
    chip.calls.clear();
    outcome = readChunks(chip, 0, chipTypes()[CORVANE_24C64], 0x1F0, 1000, back.data());
    EXPECT_EQ(outcome.status, TransferOutcome::Status::Done);
    EXPECT_EQ(back, data);
    // On a 24C64 the read chunks are also 512 bytes, so the read cuts at the same boundaries as
    // the write.
    EXPECT_EQ(chip.calls, (std::vector<Chunk>{{0x1F0, 0x10}, {0x200, 0x200}, {0x400, 0x1D8}}))
        << "512-byte read chunks";
}

// failingCalls counts calls, retries included. Rows: {1} gives 4 chunks plus 1 retry, 5 calls.
// {1,2} fails chunk 1 twice after 256 bytes. {0,1} fails the first chunk with 0 done. {0,2} has
// two chunks each fail once and both retried: 6 calls, 2 pauses.
TEST(ChunkedTransfers, RetryAFailedChunkOnceThenNameIt) {
    struct Row {
        const char* name;
        std::set<size_t> failing; // indexes of the calls that fail
        TransferOutcome::Status status;
        uint64_t done;
        Chunk failed;
        size_t calls;
        int pauses;
    } rows[] = {
        {"one failure is retried", {1}, TransferOutcome::Status::Done, 1024, {}, 5, 1},
        {"two in a row end it", {1, 2}, TransferOutcome::Status::Failed, 256, {256, 256}, 3, 1},
        {"the first chunk", {0, 1}, TransferOutcome::Status::Failed, 0, {0, 256}, 2, 1},
        {"failures apart are each retried", {0, 2}, TransferOutcome::Status::Done, 1024, {}, 6, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A 24C16 reads in 256-byte chunks, so 1024 bytes are four of them.
        ChipInMemory chip(CORVANE_24C16);
        chip.failingCalls = row.failing;
        int pauses = 0;
        TransferHooks hooks;
        // The pause hook runs once before each retry, so it counts the retries.
        hooks.pauseBeforeRetry = [&] { ++pauses; };
        std::vector<uint8_t> out(1024);
        const auto outcome =
            readChunks(chip, 0, chipTypes()[CORVANE_24C16], 0, 1024, out.data(), hooks);
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.done, row.done);
        if (row.status == TransferOutcome::Status::Failed) {
            EXPECT_EQ(outcome.failed, row.failed);
        }
        EXPECT_EQ(chip.calls.size(), row.calls);
        EXPECT_EQ(pauses, row.pauses);
    }

    // A write fails the same way, with the page-aligned chunk's addresses.
    ChipInMemory chip(CORVANE_24C02); // 8-byte pages: 128-byte write chunks
    // From 10H, 70H bytes reach the page-aligned boundary 80H. Call 0 writes them, and calls 1 and
    // 2 fail the chunk at 80H, so 70H bytes are done.
    chip.failingCalls = {1, 2};
    const std::vector<uint8_t> data(0xF0, 0x5A);
    const auto outcome = writeChunks(chip, 0, chipTypes()[CORVANE_24C02], 0x10, 0xF0, data.data());
    EXPECT_EQ(outcome.status, TransferOutcome::Status::Failed);
    EXPECT_EQ(outcome.failed, (Chunk{0x80, 0x80}));
    EXPECT_EQ(outcome.done, 0x70u);
}

// Stop is asked before each chunk and says yes on the fourth ask, so three 4096-byte chunks are
// read.
TEST(ChunkedTransfers, StopBetweenChunks) {
    ChipInMemory chip(CORVANE_24C512); // 4 KiB read chunks
    std::vector<uint8_t> out(0x10000);
    int asked = 0;
    TransferHooks hooks;
    hooks.stopRequested = [&] { return ++asked > 3; };
    const auto outcome =
        readChunks(chip, 0, chipTypes()[CORVANE_24C512], 0, 0x10000, out.data(), hooks);
    EXPECT_EQ(outcome.status, TransferOutcome::Status::Stopped);
    EXPECT_EQ(outcome.done, 3u * 4096);
    EXPECT_EQ(chip.calls.size(), 3u);
}

} // namespace
} // namespace parvex::eeprom
