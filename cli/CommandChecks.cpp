// SPDX-License-Identifier: MIT
// Single values of the command line, and transfer messages.
#include "CommandChecks.h"

#include "ChipTypes.h"
#include "Numbers.h"

namespace parvex::cli {

using toolbox::hexAddress;
using toolbox::hexByte;

uint64_t number(const std::string& what, const std::string& text, uint64_t max) {
    const toolbox::ParsedNumber n = toolbox::readNumber(text, max);
    if (!n)
        throw BadArgument{toolbox::numberMessage(what, text, n, max)};
    return n.value;
}

uint64_t size(const std::string& what, const std::string& text, uint64_t max) {
    const toolbox::ParsedNumber n = toolbox::readSize(text, max);
    if (!n)
        throw BadArgument{toolbox::numberMessage(what, text, n, max, true)};
    return n.value;
}

std::vector<uint8_t> byteString(const std::string& what, const std::string& text) {
    const auto bytes = toolbox::parseHexBytes(text);
    if (!bytes)
        throw BadArgument{what + " \"" + text + "\" is not a string of hex bytes (e.g. A000)"};
    return *bytes;
}

uint8_t deviceAddress(const std::string& what, const std::string& text) {
    const auto device = number(what, text, 0x7F);
    if (device < 0x08 || device > 0x77)
        throw BadArgument{what + " " + hexAddress(device) +
                          " is a reserved address; use 08H to 77H"};
    return static_cast<uint8_t>(device);
}

int chipType(const std::string& text, bool autoAllowed) {
    if (autoAllowed && (text == "auto" || text == "AUTO"))
        return autoChipType;
    const eeprom::ChipType* type = eeprom::findChipType(text);
    if (!type)
        throw BadArgument{"unknown chip type \"" + text + "\"; use " + eeprom::chipTypeHint() +
                          (autoAllowed ? ", or auto" : "")};
    return static_cast<int>(type->libraryType);
}

std::vector<uint8_t> fillPattern(const std::string& text) {
    // Pairs of digits without 0x or H are a pattern; anything else is one number.
    const bool marked = text.size() > 1 && (text.back() == 'h' || text.back() == 'H' ||
                                            (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')));
    if (!marked) {
        if (auto bytes = toolbox::parseHexBytes(text)) {
            if (bytes->size() > 256)
                throw BadArgument{"--fill: a pattern of at most 256 bytes"};
            return *bytes;
        }
    }
    return {static_cast<uint8_t>(number("--fill", text, 0xFF))};
}

std::optional<FileFormat> format(const std::string& text, bool dumpAllowed) {
    if (text.empty())
        return std::nullopt;
    const auto f = toolbox::parseFileFormat(text);
    if (!f || (*f == FileFormat::Dump && !dumpAllowed))
        throw BadArgument{"unknown format \"" + text + "\"; use " +
                          (dumpAllowed ? "bin, ihex, srec or dump" : "bin, ihex or srec")};
    return f;
}

namespace {

struct Message {
    bool read;
    uint32_t length;
    uint8_t device;
    std::vector<uint8_t> bytes;
};

} // namespace

void transferMessages(Request& r, const std::vector<std::string>& words) {
    std::vector<Message> messages;
    for (const std::string& word : words) {
        const size_t at = word.find('@');
        if ((word[0] == 'w' || word[0] == 'r') && at != std::string::npos) {
            Message m;
            m.read = word[0] == 'r';
            m.length = static_cast<uint32_t>(number(std::string("the length of \"") + word + "\"",
                                                    word.substr(1, at - 1), maxStreamLength));
            m.device = deviceAddress("the device of \"" + word + "\"", word.substr(at + 1));
            messages.push_back(m);
            continue;
        }
        if (messages.empty() || messages.back().read)
            throw BadArgument{"\"" + word +
                              "\" is not a message (wLENGTH@DEVICE or "
                              "rLENGTH@DEVICE) nor a byte of a write message"};
        messages.back().bytes.push_back(static_cast<uint8_t>(number("a byte", word, 0xFF)));
    }
    for (const Message& m : messages) {
        if (!m.read && m.bytes.size() != m.length)
            throw BadArgument{"the write message to " + hexAddress(m.device) + " says " +
                              std::to_string(m.length) + " bytes but " +
                              std::to_string(m.bytes.size()) + " follow"};
        if (m.length == 0)
            throw BadArgument{"a message of 0 bytes"};
    }
    const std::string cannot = "; the library's stream call makes one write, then one read "
                               "from the same device after a repeated start, and no more";
    if (messages.empty())
        throw BadArgument{"transfer needs -w, or messages such as w2@50 00 10 r4@50"};
    if (messages.size() > 2)
        throw BadArgument{std::to_string(messages.size()) + " messages" + cannot};
    if (messages.size() == 2 && (messages[0].read || !messages[1].read))
        throw BadArgument{
            std::string(messages[0].read ? "a read then another message" : "two writes") + cannot};
    if (messages.size() == 2 && messages[0].device != messages[1].device)
        throw BadArgument{"a write to " + hexAddress(messages[0].device) + " then a read from " +
                          hexAddress(messages[1].device) + cannot};
    const Message& first = messages[0];
    r.bytes = {static_cast<uint8_t>(first.device << 1 | (first.read ? 1 : 0))};
    if (first.read) {
        r.readLength = first.length;
        return;
    }
    r.bytes.insert(r.bytes.end(), first.bytes.begin(), first.bytes.end());
    if (r.bytes.size() > maxStreamLength)
        throw BadArgument{"at most " + std::to_string(maxStreamLength) + " bytes in one write"};
    r.readLength = messages.size() == 2 ? messages[1].length : 0;
}

} // namespace parvex::cli
