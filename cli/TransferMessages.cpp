// SPDX-License-Identifier: MIT
// transfer's messages: descriptors, data bytes and their fill suffixes, then what the
// library's one write-then-read can make of them.
#include "TransferMessages.h"

#include "CommandChecks.h"
#include "LinuxI2cAdapter.h"
#include "Numbers.h"

#include <optional>

namespace parvex::cli {

namespace {

using toolbox::hexAddress;

// One i2ctransfer message; device is used for a read as well as a write.
struct Message {
    bool read = false;
    uint32_t length = 0;
    uint8_t device = 0;
    std::string lengthText;     // as typed, for the check of a filled write
    std::vector<uint8_t> bytes; // of a write, as given and filled
    char fill = 0;              // the suffix of the last byte, 0 when none
};

// Appended to each refusal of a sequence that the non-bus path cannot turn into one write then one
// read.
const std::string cannot = "; the library's stream call makes one write, then one read from "
                           "the same device after a repeated start, and no more";

// "w2@50", "r8": the device is the one before when not given.
Message descriptor(const std::string& word, const std::optional<uint8_t>& lastDevice) {
    // The caller has already checked that word starts with 'r' or 'w'. lengthText runs from after
    // that letter up to '@': "w2@50" gives at = 2, so substr(1, 1) = "2" and device "50"; "r8"
    // gives "8" and the device of the message before.
    Message m;
    m.read = word[0] == 'r';
    const size_t at = word.find('@');
    m.lengthText = word.substr(1, at == std::string::npos ? std::string::npos : at - 1);
    if (m.lengthText == "?")
        throw BadArgument{"\"" + word +
                          "\": a length the device chooses (an SMBus block read) is beyond "
                          "the library's stream call; give the count"};
    // The length is capped at maxStreamLength for reads and writes alike.
    m.length =
        static_cast<uint32_t>(number("in \"" + word + "\", LENGTH", m.lengthText, maxStreamLength));
    if (at != std::string::npos)
        m.device = deviceAddress("in \"" + word + "\", DEVICE", word.substr(at + 1));
    else if (lastDevice)
        m.device = *lastDevice;
    else
        throw BadArgument{"\"" + word + "\" has no @DEVICE, and no message before it gives one"};
    return m;
}

// A data byte, "64" or "0x64", perhaps with a fill suffix: "FF-", "0=".
void addByte(Message& m, const std::string& word) {
    // A fill suffix must be on the last byte, so any byte after it is refused.
    if (m.fill)
        throw BadArgument{"\"" + word + "\" follows a byte that fills the message to its end"};
    std::string digits = word;
    const char last = word.back();
    // "FF-" sets fill to '-' and leaves "FF" to be parsed.
    if (last == '=' || last == '+' || last == '-') {
        m.fill = last;
        digits.pop_back();
    } else if (last == 'p' || last == 'P') {
        throw BadArgument{"\"" + word +
                          "\": the p suffix (i2ctransfer's own pseudo-random sequence) is not "
                          "taken; give the bytes, or fill with =, + or -"};
    }
    // The error text quotes the whole word only when a suffix was stripped.
    const std::string what = digits == word ? "the byte" : "in \"" + word + "\", the byte";
    m.bytes.push_back(static_cast<uint8_t>(number(what, digits, 0xFF)));
}

// An unmarked LENGTH of two digits or more is a decimal count to i2ctransfer.
bool readsOtherwiseInDecimal(const std::string& text) {
    // True only for digit-only text of two characters or more whose decimal and hexadecimal values
    // differ: "10" is 10 or 16, so true; "01" is 1 either way, so false; "7" is too short.
    if (text.size() < 2 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return std::stoul(text) != std::stoul(text, nullptr, 16);
}

void complete(Message& m) {
    const std::string name = std::string(m.read ? "r" : "w") + m.lengthText;
    // Reads, and writes without a fill, need no filling; an unfilled write must carry exactly
    // LENGTH bytes, so "w2@50 64" is refused.
    if (m.read || !m.fill) {
        if (!m.read && m.bytes.size() != m.length)
            throw BadArgument{"the write message to " + hexAddress(m.device) + " says " +
                              std::to_string(m.length) + " bytes but " +
                              std::to_string(m.bytes.size()) + " follow"};
        return;
    }
    // For lengthText "10" the message suggests wAH for ten bytes and w10H for m.length. The H
    // makes the text no longer all digits, so that spelling passes this check.
    if (readsOtherwiseInDecimal(m.lengthText)) {
        const unsigned decimal = static_cast<unsigned>(std::stoul(m.lengthText));
        throw BadArgument{"\"" + name + "\" is " + std::to_string(m.length) +
                          " bytes here (numbers are hexadecimal) but " + m.lengthText +
                          " to i2ctransfer; a filled write needs its length marked: w" +
                          hexAddress(decimal, 1) + " for " + m.lengthText + " bytes, w" +
                          m.lengthText + "H for " + std::to_string(m.length)};
    }
    if (m.bytes.size() > m.length)
        throw BadArgument{"the write message to " + hexAddress(m.device) + " says " +
                          std::to_string(m.length) + " bytes but " +
                          std::to_string(m.bytes.size()) + " follow"};
    // The uint8_t cast wraps the fill: "w4@50 FE+" becomes FE FF 00 01. bytes is never empty here,
    // because a fill is only set while a byte is being added.
    const int step = m.fill == '+' ? 1 : m.fill == '-' ? -1 : 0;
    while (m.bytes.size() < m.length)
        m.bytes.push_back(static_cast<uint8_t>(m.bytes.back() + step));
}

// A word beginning with 'w' or 'r' closes the open message and starts a new one. Any other word
// must be a byte of an open write. The device of each message carries over to the next one that
// omits @DEVICE.
std::vector<Message> messagesOf(const std::vector<std::string>& words) {
    std::vector<Message> messages;
    std::optional<uint8_t> lastDevice;
    for (const std::string& word : words) {
        if (!word.empty() && (word[0] == 'w' || word[0] == 'r')) {
            if (!messages.empty())
                complete(messages.back());
            messages.push_back(descriptor(word, lastDevice));
            lastDevice = messages.back().device;
            continue;
        }
        if (word.empty() || messages.empty() || messages.back().read)
            throw BadArgument{"\"" + word +
                              "\" is not a message (wLENGTH@DEVICE, rLENGTH@DEVICE) nor a "
                              "byte of a write message"};
        addByte(messages.back(), word);
    }
    if (messages.empty())
        throw BadArgument{"transfer needs -w, or messages such as w1@50 64 r8"};
    // The last message has no word after it to close it, so it is completed here.
    complete(messages.back());
    return messages;
}

// On a Linux bus, i2c-dev makes the messages as given, up to its limit of 42.
void busMessages(Request& r, const std::vector<Message>& messages) {
    // Messages are copied as given, with no pairing rules; only the count is limited.
    if (messages.size() > i2cdev::maxMessages)
        throw BadArgument{std::to_string(messages.size()) + " messages; i2c-dev takes at most " +
                          std::to_string(i2cdev::maxMessages) + " in one transfer"};
    for (const Message& m : messages)
        r.messages.push_back({m.device, m.read, m.length, m.bytes});
}

} // namespace

void transferMessages(Request& r, const std::vector<std::string>& words) {
    const std::vector<Message> messages = messagesOf(words);
    if (r.bus) {
        busMessages(r, messages);
        return;
    }
    // Without a bus, the only forms allowed are one read, one write, or a write then a non-empty
    // read from the same device.
    if (messages.size() > 2)
        throw BadArgument{std::to_string(messages.size()) + " messages" + cannot};
    if (messages.size() == 2 && (messages[0].read || !messages[1].read))
        throw BadArgument{
            std::string(messages[0].read ? "a read then another message" : "two writes") + cannot};
    if (messages.size() == 2 && messages[0].device != messages[1].device)
        throw BadArgument{"a write to " + hexAddress(messages[0].device) + " then a read from " +
                          hexAddress(messages[1].device) + cannot};
    if (messages.size() == 2 && messages[1].length == 0)
        throw BadArgument{"a read of 0 bytes after a write" + cannot};
    const Message& first = messages[0];
    // The 8-bit address comes first: device 0x50 gives A0H for a write and A1H for a read. A lone
    // read leaves r.bytes holding just this byte.
    r.bytes = {static_cast<uint8_t>(first.device << 1 | (first.read ? 1 : 0))};
    if (first.read) {
        r.readLength = first.length;
        return;
    }
    r.bytes.insert(r.bytes.end(), first.bytes.begin(), first.bytes.end());
    // The address byte counts toward the limit, so the data can be at most maxStreamLength - 1
    // bytes.
    if (r.bytes.size() > maxStreamLength)
        throw BadArgument{"at most " + std::to_string(maxStreamLength) + " bytes in one write"};
    // A single write reads nothing back.
    r.readLength = messages.size() == 2 ? messages[1].length : 0;
}

} // namespace parvex::cli
