// SPDX-License-Identifier: MIT
// The job file in TOML (toml++): every key checked by name, so that a typing error is
// refused rather than quietly left out of every board of the batch.
#include "Job.h"

#include "Files.h"
#include "Numbers.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

namespace parvex::production {

namespace {

// Holds a reference to the job path for its messages; parseJob's path argument must outlive it.
struct Reader {
    const std::string& path;

    // Messages have the form "path: where: why", where "where" is a table or field label.
    [[noreturn]] void refuse(const std::string& where, const std::string& why) const {
        throw JobError(path + ": " + where + ": " + why);
    }

    // The first key that is not in the known set is refused, which is how a mistyped key is
    // caught.
    void onlyKeys(const toml::table& table, const std::string& where,
                  const std::set<std::string>& known) const {
        for (auto&& [key, value] : table)
            if (!known.count(std::string(key.str())))
                refuse(where, "unknown key \"" + std::string(key.str()) + "\"");
    }

    // A key that is missing yields an empty string only when it is not required. A key that is
    // present but is not a string is always refused.
    std::string text(const toml::table& table, const std::string& where, const char* key,
                     bool required = true) const {
        const toml::node* node = table.get(key);
        if (!node) {
            if (required)
                refuse(where, std::string("\"") + key + "\" is missing");
            return {};
        }
        if (!node->is_string())
            refuse(where, std::string("\"") + key + "\" must be a string");
        return *node->value<std::string>();
    }

    // The fallback applies only when the key is absent. A value that is present must be a TOML
    // integer from 0 to max; a float is refused even when its value is whole.
    uint64_t number(const toml::table& table, const std::string& where, const char* key,
                    uint64_t max, std::optional<uint64_t> fallback = {}) const {
        const toml::node* node = table.get(key);
        if (!node) {
            if (fallback)
                return *fallback;
            // refuse does not return, so the lookup below never reaches a null node.
            refuse(where, std::string("\"") + key + "\" is missing");
        }
        const auto value = node->value<int64_t>();
        if (!node->is_integer() || !value || *value < 0 || static_cast<uint64_t>(*value) > max)
            refuse(where, std::string("\"") + key + "\" must be a whole number from 0 to " +
                              std::to_string(max));
        return static_cast<uint64_t>(*value);
    }
};

// This single table maps between names and kinds for both readField and fieldKindName.
const std::pair<const char*, FieldKind> kindNames[] = {
    {"decimal", FieldKind::Decimal}, {"hex", FieldKind::Hex},     {"be", FieldKind::BinaryBE},
    {"le", FieldKind::BinaryLE},     {"bcd", FieldKind::Bcd},     {"mac", FieldKind::Mac},
    {"date", FieldKind::Date},       {"crc16", FieldKind::Crc16}, {"crc32", FieldKind::Crc32},
};

// Width of a date layout's text; throws for a conversion whose width varies.
uint32_t layoutWidth(const std::string& layout, const Reader& r, const std::string& where) {
    // The width of the text a layout produces, which becomes the Date field's size. "%Y-%m-%d"
    // gives 4 + 1 + 2 + 1 + 2 = 10.
    uint32_t width = 0;
    for (size_t i = 0; i < layout.size(); ++i) {
        if (layout[i] != '%') {
            ++width;
            continue;
        }
        // Steps past the '%' to its conversion letter; a '%' as the last character has none.
        if (++i == layout.size())
            r.refuse(where, "\"layout\" ends in a lone %");
        switch (layout[i]) {
        case 'Y':
            width += 4;
            break;
        case 'j':
            width += 3;
            break;
        case 'y':
        case 'm':
        case 'd':
        case 'H':
        case 'M':
        case 'S':
            width += 2;
            break;
        case '%':
            width += 1;
            break;
        default:
            r.refuse(where, std::string("\"layout\": %") + layout[i] +
                                " is not one of %Y %y %m %d %H %M %S %j %%");
        }
    }
    // Every character adds at least 1, so only an empty layout reaches 0.
    if (width == 0)
        r.refuse(where, "\"layout\" is empty");
    return width;
}

// Reads six pairs of hex digits, with an optional ':' or '-' after each of the first five.
// "02:00:00:00:10:00" and "020000001000" both give 020000001000H. A separator after the sixth pair
// is not skipped, and a seventh pair raises the count past 6, so both are refused.
uint64_t macAddress(const std::string& text, const Reader& r, const std::string& where) {
    uint64_t value = 0;
    int bytes = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (i + 2 > text.size() || !std::isxdigit(static_cast<unsigned char>(text[i])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
            break;
        // Two hex digits always parse, and each shift appends one byte.
        value = value << 8 | std::stoul(text.substr(i, 2), nullptr, 16);
        ++bytes;
        i += 2;
        if (i < text.size() && (text[i] == ':' || text[i] == '-') && bytes < 6)
            ++i;
    }
    if (bytes != 6 || i != text.size())
        r.refuse(where, "\"base\" \"" + text + "\" must be a MAC-48 such as 02:00:00:00:10:00");
    return value;
}

// The keys a field may carry depend on its kind. Only counter kinds accept "size"; for MAC, Date
// and CRC fields the size is derived, so a "size" key is refused as unknown.
std::set<std::string> keysOf(FieldKind kind) {
    std::set<std::string> keys{"name", "kind", "at"};
    switch (kind) {
    case FieldKind::Mac:
        keys.insert("base");
        break;
    case FieldKind::Date:
        keys.insert("layout");
        break;
    case FieldKind::Crc16:
    case FieldKind::Crc32:
        keys.insert({"from", "length", "order"});
        break;
    default:
        keys.insert("size");
    }
    return keys;
}

// Until the name is read, messages call the field by its 1-based place in the list; after that, by
// its name.
Field readField(const toml::table& t, size_t index, const Reader& r, uint32_t capacity) {
    Field f;
    const std::string at = "field " + std::to_string(index + 1);
    f.name = r.text(t, at, "name");
    if (f.name.empty())
        r.refuse(at, "\"name\" is empty");
    const std::string where = "field \"" + f.name + "\"";
    const std::string kind = r.text(t, where, "kind");
    const auto* found = std::find_if(std::begin(kindNames), std::end(kindNames),
                                     [&](const auto& k) { return kind == k.first; });
    if (found == std::end(kindNames))
        r.refuse(where, "\"kind\" \"" + kind +
                            "\" must be decimal, hex, be, le, bcd, mac, date, crc16 or crc32");
    f.kind = found->second;
    // Checked only once the kind is known, so a key that belongs to another kind is refused.
    r.onlyKeys(t, where, keysOf(f.kind));
    // Any 32-bit address is accepted here; whether it lies inside the chip is checked in checkJob.
    f.at = static_cast<uint32_t>(r.number(t, where, "at", UINT32_MAX));
    switch (f.kind) {
    case FieldKind::Decimal:
    case FieldKind::Hex:
    case FieldKind::BinaryBE:
    case FieldKind::BinaryLE:
    case FieldKind::Bcd:
        // Capped at the chip's capacity so that later sums stay small; a size of 0 is refused
        // below.
        f.size = static_cast<uint32_t>(r.number(t, where, "size", capacity));
        if (f.size == 0)
            r.refuse(where, "\"size\" must be at least 1");
        // The serial is 64 bits wide, so a binary counter has at most 8 bytes.
        if ((f.kind == FieldKind::BinaryBE || f.kind == FieldKind::BinaryLE) && f.size > 8)
            r.refuse(where, "\"size\" of a binary counter is 1 to 8 bytes");
        break;
    case FieldKind::Mac:
        f.size = 6;
        f.macBase = macAddress(r.text(t, where, "base"), r, where);
        break;
    case FieldKind::Date:
        f.layout = r.text(t, where, "layout");
        // The size comes from the layout, which also rejects any conversion whose width varies.
        f.size = layoutWidth(f.layout, r, where);
        break;
    case FieldKind::Crc16:
    case FieldKind::Crc32: {
        f.size = f.kind == FieldKind::Crc16 ? 2 : 4;
        f.from = static_cast<uint32_t>(r.number(t, where, "from", UINT32_MAX));
        f.length = static_cast<uint32_t>(r.number(t, where, "length", UINT32_MAX));
        if (f.length == 0)
            r.refuse(where, "\"length\" must be at least 1");
        // "order" is optional and defaults to big-endian.
        const std::string order = t.get("order") ? r.text(t, where, "order") : "be";
        if (order != "be" && order != "le")
            r.refuse(where, "\"order\" \"" + order + "\" must be be or le");
        f.littleEndian = order == "le";
        break;
    }
    }
    return f;
}

// An absolute name is kept as given; a relative one is joined to the job's folder.
std::string resolved(const std::string& folder, const std::string& name) {
    const std::filesystem::path p(name);
    return p.is_absolute() ? name : (std::filesystem::path(folder) / p).string();
}

} // namespace

// A linear search of the same table; a kind that is not in it gives "?".
const char* fieldKindName(FieldKind kind) {
    for (const auto& k : kindNames)
        if (k.second == kind)
            return k.first;
    return "?";
}

// Parses the TOML, checks the top-level keys, finds the chip, loads the image, reads [serial] and
// each [[field]], and then runs the whole-job check. Every refusal surfaces as a JobError naming
// the file.
Job parseJob(const std::string& text, const std::string& path, const std::string& folder) {
    const Reader r{path};
    toml::table top;
    try {
        top = toml::parse(text, path);
    } catch (const toml::parse_error& e) {
        // The line number comes from where toml++ found the error.
        throw JobError(path + ": line " + std::to_string(e.source().begin.line) + ": " +
                       std::string(e.description()));
    }
    r.onlyKeys(top, "the job", {"chip", "image", "serial", "field"});
    Job job;
    job.path = path;
    const std::string chip = r.text(top, "the job", "chip");
    // An unknown chip name gives null, and the refusal lists the valid types.
    job.chip = eeprom::findChipType(chip);
    if (!job.chip)
        r.refuse("chip", "\"" + chip + "\" is not a chip type: " + eeprom::chipTypeHint());
    job.imagePath = resolved(folder, r.text(top, "the job", "image"));
    try {
        // Any failure to load the image is rethrown as a JobError with the job path and "image" in
        // front.
        job.image = toolbox::loadImage(job.imagePath);
    } catch (const std::exception& e) {
        throw JobError(path + ": image: " + e.what());
    }

    const toml::table* serial = top["serial"].as_table();
    if (!serial)
        r.refuse("the job", "the [serial] table is missing");
    r.onlyKeys(*serial, "[serial]", {"first", "step", "last", "counter"});
    job.first = r.number(*serial, "[serial]", "first", INT64_MAX);
    job.last = r.number(*serial, "[serial]", "last", INT64_MAX);
    // step defaults to 1; an explicit 0 is accepted here and refused in checkSerials.
    job.step = r.number(*serial, "[serial]", "step", INT64_MAX, 1);
    // By default the counter is named after the job file with its extension replaced: "batch.toml"
    // gives "batch.counter" in the job's folder.
    const std::string counter =
        serial->get("counter")
            ? r.text(*serial, "[serial]", "counter")
            : std::filesystem::path(path).filename().replace_extension(".counter").string();
    job.counterPath = resolved(folder, counter);

    if (const toml::node* fields = top.get("field")) {
        const toml::array* list = fields->as_array();
        // Once the list is known to hold only tables, as_table() below cannot return null.
        if (!list || !list->is_array_of_tables())
            r.refuse("the job", "\"field\" must be tables: [[field]]");
        for (size_t i = 0; i < list->size(); ++i)
            job.fields.push_back(readField(*list->get(i)->as_table(), i, r, job.chip->capacity));
    }
    checkJob(job);
    return job;
}

Job loadJob(const std::string& path) {
    std::vector<uint8_t> bytes;
    try {
        bytes = toolbox::readFile(path, 1 << 20);
    } catch (const toolbox::FileError& e) {
        throw JobError(e.what());
    }
    // A bare file name has an empty parent folder, so "." is used in its place.
    const auto folder = std::filesystem::path(path).parent_path().string();
    return parseJob(std::string(bytes.begin(), bytes.end()), path, folder.empty() ? "." : folder);
}

} // namespace parvex::production
