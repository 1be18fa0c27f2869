// SPDX-License-Identifier: MIT
// The state file's parser on any bytes: it either refuses them with a SimError or gives a
// state that its own text form gives back unchanged. The first input byte chooses
// whether the rest is taken as it is, or gets a true checksum line added, so that the
// fuzzer reaches the lines behind the checksum.
#include "FileFormat.h"
#include "FuzzSupport.h"
#include "StateFile.h"

#include <string>
#include <vector>

using namespace corvanex::sim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const bool addChecksum = in.byte() & 1;
    const auto rest = in.rest();
    std::vector<uint8_t> bytes(rest.begin(), rest.end());
    if (addChecksum) {
        const std::string line = "crc32 " + hex(crc32(bytes.data(), bytes.size()), 8) + '\n';
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    AdapterState state;
    try {
        state = parseState(bytes, "state");
    } catch (const SimError& error) {
        FUZZ_CHECK(std::string(error.what()).find("state") != std::string::npos,
                   std::string("a refusal that does not name the file: ") + error.what());
        return 0;
    }
    const std::vector<uint8_t> text = formatState(state);
    FUZZ_CHECK(text.size() <= maxStateSize, "a state whose text is too large");
    try {
        FUZZ_CHECK(parseState(text, "state") == state, "the state changed through its text");
    } catch (const SimError& error) {
        FUZZ_CHECK(false, std::string("its own text refused: ") + error.what());
    }
    return 0;
}
