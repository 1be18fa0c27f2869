// SPDX-License-Identifier: MIT
// The command line: what each command takes, and the message and status of every refusal.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>

namespace parvex::cli {
namespace {

// Reading with `>>` splits on runs of blanks, so an empty line gives no words at all and no word
// can be empty or hold a blank; for example "read  -c 24c02" gives {"read", "-c", "24c02"}. Words
// of that kind need rows of their own, as in RefusesEmptyAndQuotedWords.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Numbers on this command line are hexadecimal with or without a 0x prefix or an H suffix, so "-s
// 0x100" and "-s 100H" both mean 256, and "-n 0xF1" from 10H ends at 100H, one past a 24C02's last
// address FFH. Each row is checked only for containing its text, so a row may name a fragment such
// as "extra".
TEST(CommandLine, RefusesBadArgumentsNamingThem) {
    struct Row {
        const char* line;
        // A piece that err must contain, looked for with find, not the whole message.
        const char* says;
    } rows[] = {
        {"", "A subcommand is required"},
        {"frobnicate", "unknown command \"frobnicate\""},
        {"--json frobnicate -c x", "unknown command \"frobnicate\""},
        {"read", "--chip is required"},
        {"read -c 24C03", "unknown chip type \"24C03\""},
        {"read -c 24c02 -s 0x100",
         "START 100H is past the end of the 24C02, whose last address is 00FFH"},
        {"read -c 24c02 -s 0G", "START \"0G\" is not a number (numbers are hexadecimal"},
        {"read -c 24c02 -s 10000000000000000", "START \"10000000000000000\" is too large"},
        {"read -c 24c02 -n 1x", "LENGTH \"1x\" is not a size (a size is a hexadecimal"},
        {"read -c 24c02 -s 0x10 -n 0xF1", "LENGTH F1H from START 10H runs past the end"},
        {"read -c 24c02 -n 0", "LENGTH 0"},
        {"read -c 24c02 -f elf", "unknown format \"elf\"; use bin, ihex, srec or dump"},
        {"write -c 24c02", "FILE is required"},
        {"write -c 24c02 -f dump x.bin", "unknown format \"dump\"; use bin, ihex or srec"},
        {"verify -c 24C4096 -s 80000H x.bin",
         "START 80000H is past the end of the 24C4096, whose last address is 7FFFFH"},
        {"write -c auto x.bin", "unknown chip type \"auto\""},
        {"erase -c 24c02 --fill 0x1FF", "--fill \"0x1FF\" is too large (at most FFH)"},
        {"erase -c 24c02 --fill ABC", "--fill \"ABC\" is too large"},
        {"get 50 100", "CELL 100H needs two address bytes: give -a 2 or -c TYPE"},
        {"get 50 0 -a 3", "-a \"3\" must be 1 or 2"},
        {"get 50 0 -c 24C256 -a 1", "-a 1: the 24C256 takes two cell address bytes"},
        {"set 50 0 1 -c 24C02 -a 2", "-a 2: the 24C02 takes one cell address byte"},
        {"get 50 800 -c 24C16", "CELL \"800\" is too large (at most 7FFH)"},
        {"scan 60 50", "FIRST 60H is after LAST 50H"},
        {"scan 0 50", "FIRST 00H is a reserved address"},
        {"--device 100 scan", "--device \"100\" is too large"},
        {"--bogus scan", "unknown option \"--bogus\""},
        {"read --bogus -c 24C02", "--bogus"},
        {"transfer w2@50 00", "says 2 bytes but 1 follow"},
        {"transfer w1@50 00 w1@50 01", "two writes; the library's stream call makes one write"},
        {"transfer r1@50 w1@50 00", "a read then another message"},
        {"transfer w1@50 00 r1@51", "a write to 50H then a read from 51H"},
        {"transfer w1@50 00 r1@50 r1@50", "3 messages"},
        {"transfer 00", "\"00\" is not a message"},
        {"transfer w1@50 00 -r 1", "not both"},
        {"erase -c 24c02 --fill 100H", "--fill \"100H\" is too large (at most FFH)"},
        {"get 50", "CELL is required"},
        {"get 0x80 0", "DEVICE \"0x80\" is too large (at most 7FH)"},
        {"get 0x78 0", "DEVICE 78H is a reserved address"},
        {"get 7 0", "DEVICE 07H is a reserved address"},
        {"get 50 0x100", "CELL 100H needs two address bytes"},
        {"get 50 10000 -a 2", "CELL \"10000\" is too large (at most FFFFH)"},
        {"set 50 0 1FFH", "BYTE \"1FFH\" is too large"},
        {"set 50 0 zz", "BYTE \"zz\" is not a number"},
        {"transfer -r 4", "needs -w"},
        {"transfer -w A1 -r 1001", "-r \"1001\" is too large"},
        {"transfer -w A0G0", "-w \"A0G0\" is not a string of hex bytes"},
        {"transfer -w A1 -r 4097", "-r \"4097\" is too large"},
        {"transfer -w A100", "has the read bit set"},
        {"epp read data 0", "N 0"},
        {"epp read port 4", "TARGET \"port\" must be data or addr"},
        {"mem read 2 4", "TARGET \"2\" must be 0 or 1"},
        {"mem poke 0 4", "ACTION \"poke\" must be read or write"},
        {"mem write 0 A", "BYTES \"A\" is not a string of hex bytes"},
        {"epp read data 4 5", "read takes one count"},
        {"leds 1FFH", "BYTE \"1FFH\" is too large"},
        {"leds 1FF", "BYTE \"1FF\" is too large"},
        {"leds 1G", "BYTE \"1G\" is not a number"},
        {"switches -a 2", "--address \"2\" must be 0 or 1"},
        {"scan extra", "extra"},
    };
    // Every refusal has to meet the same four checks: no request, exit status 2, the row's text
    // somewhere in err, and err starting with the program's name.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const ParseResult result = parseCommandLine(words(row.line));
        EXPECT_FALSE(result.request);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_NE(result.err.find(row.says), std::string::npos) << result.err;
        // An rfind that starts at position 0 can only match at index 0, so it returns 0 exactly
        // when err begins with "parvex-cli: ".
        EXPECT_EQ(result.err.rfind("parvex-cli: ", 0), 0u) << result.err;
    }
}

// Refusals of words that a blank-split line cannot hold, as the shell passes them.
TEST(CommandLine, RefusesEmptyAndQuotedWords) {
    // The words are given one by one instead of through words(), so a word can be empty or hold a
    // blank or a comma, as the shell passes a quoted argument.
    struct Row {
        std::vector<std::string> args;
        const char* says;
    } rows[] = {
        {{"blank", "-c", "24C02", "--fill", ""}, "--fill \"\" is empty"},
        {{"erase", "-c", "24C02", "--fill="}, "--fill"},
        {{"erase", "-c", "24C02", "--fill", " "}, "--fill \" \" is not a number"},
        {{"transfer", "-w", ""}, "needs -w"},
        {{"transfer", "-w", ", "}, "-w \", \" is not a string of hex bytes"},
        {{"transfer", "w1@50", ""}, "\"\" is not a message"},
        {{"epp", "write", "data", ""}, "BYTES \"\" is not a string of hex bytes"},
    };
    for (const Row& row : rows) {
        // In each row, the last word is the one that is refused; it may be empty, and the trace is
        // then blank.
        SCOPED_TRACE(row.args.back());
        // The words go to parseCommandLine exactly as the row lists them.
        const ParseResult result = parseCommandLine(row.args);
        EXPECT_FALSE(result.request);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_NE(result.err.find(row.says), std::string::npos) << result.err;
    }
}

// i2ctransfer's syntax, with parvex-cli's hexadecimal numbers.
TEST(CommandLine, TransferTakesI2cTransferMessages) {
    using Bytes = std::vector<uint8_t>;
    // bytes is what the request sends: first the device address shifted left one place, with bit 0
    // set for a read, so 50H gives A0H for a write and A1H for a read-only message, and 51H gives
    // A2H. These are followed by the data bytes. readLength is the count read back, 0 when there
    // is no read. Fill suffixes: "FE+" counts up and wraps (FE FF 00 01), "01-" counts down (01 00
    // FF), and "5A=" repeats. In "w0x11" the length is 11H, 17 bytes. A read without @ takes the
    // device of the write before it. "r10" is 16 bytes.
    struct Row {
        const char* line;
        Bytes bytes;
        uint32_t readLength;
    } rows[] = {
        {"transfer w1@0x50 0x64 r8", {0xA0, 0x64}, 8},
        {"transfer w2@50 00 10 r4@50", {0xA0, 0x00, 0x10}, 4},
        {"transfer w2@50 00 10 r4", {0xA0, 0x00, 0x10}, 4},
        {"transfer w0x11@0x50 0x42 0xff-",
         {0xA0, 0x42, 0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8, 0xF7, 0xF6, 0xF5, 0xF4, 0xF3,
          0xF2, 0xF1, 0xF0},
         0},
        {"transfer w5@50 00 FE+", {0xA0, 0x00, 0xFE, 0xFF, 0x00, 0x01}, 0},
        {"transfer w4@50 10 01-", {0xA0, 0x10, 0x01, 0x00, 0xFF}, 0},
        {"transfer w4@51 00 5A=", {0xA2, 0x00, 0x5A, 0x5A, 0x5A}, 0},
        {"transfer w2@50 00 7=", {0xA0, 0x00, 0x07}, 0},
        {"transfer w11H@50 00 0+",
         {0xA0, 0x00, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         0},
        {"transfer w1@50 00 r10", {0xA0, 0x00}, 16},
        {"transfer r10@50", {0xA1}, 16},
        {"transfer w0@50", {0xA0}, 0},
        {"transfer r0@50", {0xA1}, 0},
        {"transfer w0@50 r2", {0xA0}, 2},
        {"transfer -w 0xA0,0x00 -r 2", {0xA0, 0x00}, 2},
        {"transfer -w A0:00:10", {0xA0, 0x00, 0x10}, 0},
    };
    // The rows cover both the i2ctransfer messages and the -w/-r form, where -w bytes (split by
    // commas, colons or nothing) already include the address byte.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const ParseResult result = parseCommandLine(words(row.line));
        // ASSERT, not EXPECT, because request is dereferenced right after it; a refusal ends the
        // test here with its message.
        ASSERT_TRUE(result.request) << result.err;
        EXPECT_EQ(result.request->bytes, row.bytes);
        EXPECT_EQ(result.request->readLength, row.readLength);
    }
}

// The w17 row shows why a fill needs a marked length: 17 read as hexadecimal is 23 bytes, whereas
// i2ctransfer reads it as 17. A length below 10, as in "w5" above, means the same in both bases,
// and "w11H" or "w0x11" is clearly 17. Other rows cover a read that lacks a device, counts that do
// not match the bytes, fills followed by more bytes, reads of 0 after a write, and pairs that the
// stream call cannot make.
TEST(CommandLine, TransferRefusesWhatItCannotSendAsMeant) {
    struct Row {
        const char* line;
        const char* says;
    } rows[] = {
        {"transfer r8", "\"r8\" has no @DEVICE, and no message before it gives one"},
        {"transfer w1 00", "\"w1\" has no @DEVICE"},
        {"transfer w17@0x50 0x42 0xff-",
         "\"w17\" is 23 bytes here (numbers are hexadecimal) but 17 to i2ctransfer; a filled "
         "write needs its length marked: w11H for 17 bytes, w17H for 23"},
        {"transfer w4@50 00 0p", "the p suffix"},
        {"transfer w4@50 00 10= 20", "\"20\" follows a byte that fills the message"},
        {"transfer w2@50 00 10 20+", "says 2 bytes but 3 follow"},
        {"transfer w3@50 00 10", "says 3 bytes but 2 follow"},
        {"transfer w1@50 00 r?", "SMBus block read"},
        {"transfer w1@50 00 r0", "a read of 0 bytes after a write"},
        {"transfer w1@50 1FF", "the byte \"1FF\" is too large"},
        {"transfer w1@50 G=", "in \"G=\", the byte \"G\" is not a number"},
        {"transfer w1001@50 00=", "in \"w1001@50\", LENGTH \"1001\" is too large (at most 1000H)"},
        {"transfer w1@80 00", "in \"w1@80\", DEVICE \"80\" is too large"},
        {"transfer w1@50 00 r1@51", "a write to 50H then a read from 51H"},
        {"transfer w1@50 00 w1 01", "two writes"},
        {"transfer w1000H@50 00=", "at most 4096 bytes in one write"},
        {"transfer 00", "\"00\" is not a message"},
        {"transfer r2@50 00", "\"00\" is not a message"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const ParseResult result = parseCommandLine(words(row.line));
        EXPECT_FALSE(result.request);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_NE(result.err.find(row.says), std::string::npos) << result.err;
    }
}

// Every global option is known to the check of the words before the command, from the
// declaration alone, with its value after a blank or an equals sign.
TEST(CommandLine, GlobalOptionsBeforeAndAfterTheCommand) {
    // --device sets adapterIndex, read as hexadecimal ("10" is 10H), with its value after a blank
    // or an "=". Options may come before or after the command, and the command's own arguments
    // ("scan 50 57") still parse after them.
    struct Row {
        const char* line;
        uint32_t adapterIndex;
        bool json, quiet;
    } rows[] = {
        {"--device 10 scan", 0x10, false, false},
        {"--device=1F --json scan", 0x1F, true, false},
        {"-q --device 2 scan", 2, false, true},
        {"scan --device 0x0A --quiet", 0x0A, false, true},
        {"--json -q --device 7 scan 50 57", 7, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const ParseResult result = parseCommandLine(words(row.line));
        ASSERT_TRUE(result.request) << result.err;
        EXPECT_EQ(result.request->adapterIndex, row.adapterIndex);
        EXPECT_EQ(result.request->json, row.json);
        EXPECT_EQ(result.request->quiet, row.quiet);
    }
}

// With --json, a refusal is also printed to out as one JSON line with the error text and status 2.
// "command" is present only once the command word is known, which it is not for "frobnicate".
// --json after the command also counts, as in "read --json". Without --json, out stays empty.
TEST(CommandLine, RefusalsAreAlsoJsonWithJson) {
    struct Row {
        const char* line;
        const char* json;
    } rows[] = {
        {"--json get 50H 300 -a 1",
         R"j({"command":"get","error":"CELL \"300\" is too large (at most FFH)","status":2})j"
         "\n"},
        {"--json get 50H 300",
         R"j({"command":"get","error":"CELL 300H needs two address bytes: give -a 2 or -c TYPE","status":2})j"
         "\n"},
        {"--json frobnicate", R"j({"error":"unknown command \"frobnicate\"","status":2})j"
                              "\n"},
        {"read --json", R"j({"command":"read","error":"--chip is required","status":2})j"
                        "\n"},
        {"get 50H 300", ""},
    };
    for (const Row& row : rows) {
        const ParseResult result = parseCommandLine(words(row.line));
        EXPECT_EQ(result.exitStatus, 2) << row.line;
        EXPECT_EQ(result.out, row.json) << row.line;
    }
}

// Help and version are printed to out, with status 0 and no request, so nothing would touch an
// adapter.
TEST(CommandLine, HelpAndVersionEndWithoutWork) {
    for (const char* line : {"--help", "read --help", "--version"}) {
        const ParseResult result = parseCommandLine(words(line));
        EXPECT_FALSE(result.request) << line;
        EXPECT_EQ(result.exitStatus, 0) << line;
        EXPECT_FALSE(result.out.empty()) << line;
    }
    // The help of one command lists that command's options.
    EXPECT_NE(parseCommandLine({"read", "--help"}).out.find("--chip"), std::string::npos);
}

TEST(CommandLine, TakesEveryCommandsArguments) {
    // EXPECT, not ASSERT, so a refused line is reported and the test goes on with the next lines;
    // the checks that follow then see a default Request.
    auto parsed = [](const std::string& line) {
        const ParseResult result = parseCommandLine(words(line));
        EXPECT_TRUE(result.request) << line << ": " << result.err;
        return result.request.value_or(Request{});
    };

    // -f dump is taken as given even though the file is named .hex; -n 20H is 32 bytes.
    Request r = parsed("--json read -c 24LC512 -s 0x100 -n 20H -o chip.hex -f dump");
    EXPECT_EQ(r.command, Command::Read);
    EXPECT_TRUE(r.json);
    EXPECT_EQ(r.eepromType, 9);
    EXPECT_EQ(r.start, 0x100u);
    EXPECT_EQ(r.length, 0x20u);
    EXPECT_EQ(r.file, "chip.hex");
    EXPECT_EQ(r.format, FileFormat::Dump);

    // Without -n, the length is left open (lengthGiven false), and without -f, format is an empty
    // optional.
    r = parsed("read -c 24c02 -s 0x10 --quiet");
    EXPECT_FALSE(r.lengthGiven) << "the rest of the chip, once the chip is known";
    EXPECT_TRUE(r.quiet);
    EXPECT_FALSE(r.format);

    // Options may also follow the file. startGiven records that -s was given, even when its value
    // could have been a default.
    r = parsed("write -c 24C16 x.bin --no-verify -s 8");
    EXPECT_EQ(r.command, Command::Write);
    EXPECT_EQ(r.eepromType, 4);
    EXPECT_EQ(r.start, 8u);
    EXPECT_TRUE(r.startGiven);
    EXPECT_FALSE(r.verifyAfterWrite);
    EXPECT_EQ(r.file, "x.bin");

    r = parsed("erase -c 24C01 --fill 0");
    EXPECT_EQ(r.command, Command::Erase);
    EXPECT_EQ(r.fill, std::vector<uint8_t>{0});
    // Chip names are matched without regard to case and with an "at" prefix; a --fill of several
    // bytes keeps their order.
    r = parsed("blank -c at24c01 --fill DEADBEEF");
    EXPECT_EQ(r.command, Command::Blank);
    EXPECT_EQ(r.eepromType, 0);
    EXPECT_EQ(r.fill, (std::vector<uint8_t>{0xDE, 0xAD, 0xBE, 0xEF}));
    // blank takes -c auto, which write refuses in the table above.
    r = parsed("blank -c auto --fill 5AH");
    EXPECT_EQ(r.eepromType, autoChipType);
    EXPECT_EQ(r.fill, std::vector<uint8_t>{0x5A});

    // "045" is 45H: a leading zero changes nothing, and the number is still hexadecimal.
    r = parsed("set 50H 0x10 045");
    EXPECT_EQ(r.command, Command::Set);
    EXPECT_EQ(r.device, 0x50);
    EXPECT_EQ(r.cell, 0x10);
    EXPECT_EQ(r.value, 0x45);

    r = parsed("transfer -w A000 -r 4");
    EXPECT_EQ(r.bytes, (std::vector<uint8_t>{0xA0, 0x00}));
    EXPECT_EQ(r.readLength, 4u);

    // A lone address byte with the read bit set is taken with -r, whereas "-w A100", which is
    // followed by data, is refused.
    r = parsed("transfer -w A1 -r 4");
    EXPECT_EQ(r.bytes, (std::vector<uint8_t>{0xA1}));

    // Byte words are joined, so "0304" gives two bytes after 01 and 02.
    r = parsed("epp write addr 01 02 0304");
    EXPECT_EQ(r.command, Command::Parallel);
    EXPECT_EQ(r.cycle, ParallelCycle::EppAddr);
    EXPECT_TRUE(r.parallelWrite);
    EXPECT_EQ(r.bytes, (std::vector<uint8_t>{1, 2, 3, 4}));

    // The count "10" is 16 bytes.
    r = parsed("mem read 1 10");
    EXPECT_EQ(r.cycle, ParallelCycle::Mem1);
    EXPECT_FALSE(r.parallelWrite);
    EXPECT_EQ(r.readLength, 16u);

    // For leds, -a sets memAddress and not addressBytes.
    r = parsed("leds 0x80 -a 1");
    EXPECT_EQ(r.command, Command::Leds);
    EXPECT_EQ(r.value, 0x80);
    EXPECT_EQ(r.memAddress, 1);

    r = parsed("read -c 24C02 -n 10 --device 1");
    EXPECT_EQ(r.length, 0x10u);
    EXPECT_EQ(r.adapterIndex, 1u);
    // "4k" is 4096 bytes and counts as a given length even with -c auto.
    r = parsed("read -c auto -n 4k");
    EXPECT_EQ(r.eepromType, autoChipType);
    EXPECT_EQ(r.length, 4096u);
    EXPECT_TRUE(r.lengthGiven);

    r = parsed("--device 1 detect --probe-write");
    EXPECT_EQ(r.command, Command::Detect);
    EXPECT_EQ(r.adapterIndex, 1u);
    EXPECT_TRUE(r.probeWrite);

    r = parsed("write -c 24C02 --changed-only x.srec");
    EXPECT_TRUE(r.changedOnly);
    // "-" is kept as the file name.
    r = parsed("verify -c 24C02 --all -");
    EXPECT_TRUE(r.allDifferences);
    EXPECT_EQ(r.file, "-");

    r = parsed("scan 50 57");
    EXPECT_EQ(r.first, 0x50);
    EXPECT_EQ(r.last, 0x57);

    // The chip type decides the address width when -a is absent: one byte for the 24C16, two for
    // the 24LC256.
    r = parsed("get 50 7FF -c 24C16");
    EXPECT_EQ(r.cell, 0x7FFu);
    EXPECT_EQ(r.addressBytes, 1);
    r = parsed("set 50 1234 AB -a 2");
    EXPECT_EQ(r.cell, 0x1234u);
    EXPECT_EQ(r.addressBytes, 2);
    r = parsed("get 50 10 -c 24LC256");
    EXPECT_EQ(r.addressBytes, 2);

    r = parsed("transfer w2@50 00 10 r4@50");
    EXPECT_EQ(r.bytes, (std::vector<uint8_t>{0xA0, 0x00, 0x10}));
    EXPECT_EQ(r.readLength, 4u);

    // switches accepts a global option after it.
    r = parsed("switches --json");
    EXPECT_EQ(r.command, Command::Switches);
    EXPECT_TRUE(r.json) << "global options also after the command";
}

} // namespace
} // namespace parvex::cli
