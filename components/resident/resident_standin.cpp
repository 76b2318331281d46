// The resident dictionary stand-in. It takes a DOS memory block before the
// program starts, lays its 32-byte marker at offset 0 of the block and puts
// a native thunk behind it as its far entry. The entry serves the function
// code in AH with the block at DS:BX and the buffer at DS:SI:
//   0  fills the block's parameters, status, switches and description
//   1  takes min_word_length, min_before_hyphen and min_after_hyphen
//   2  fills the 256-byte character table (0xFF: not a word character)
//   3  answers its version in AX
// and sets the carry flag for any other code. It touches the caller's memory
// only inside the 512-byte block and the 256-byte table, byte by byte, and
// every call leaves a trace event.
#include "components/resident/resident_standin.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

#include "contracts/resident.h"

namespace components {

namespace {

using platform::Registers;

namespace layout = contracts::resident;

// The far entry's thunk follows the marker.
constexpr uint16_t entry_offset = layout::marker_size;
constexpr uint16_t standin_paragraphs = 3;
static_assert(entry_offset + vpc::thunk_size <= standin_paragraphs * vpc::paragraph_size);

constexpr std::size_t description_limit = layout::description_limit;
constexpr uint16_t table_size = layout::table_size;

constexpr long number_lowest = -32768;
constexpr long number_highest = 0xFFFF;

constexpr const char* default_description = "US English hyphenation dictionary (USDICT)";
// A-Z, a-z and the accented letters of code page 437
constexpr const char* default_characters = "A-Za-z\\x80-\\x9A\\xA0-\\xA5";

using CharacterSet = std::array<bool, table_size>;

struct Limits {
    int16_t min_word_length;
    int16_t min_before_hyphen;
    int16_t min_after_hyphen;
};

// One running stand-in: what it was started with and what it holds now.
struct Standin {
    ResidentSettings settings;
    std::string description;
    CharacterSet characters{};
    Limits holds{};
    uint16_t segment = 0;
};

// The stand-ins by machine. The entry's routine owns its stand-in, so the
// stand-in lives exactly as long as the machine it was started on.
struct Registry {
    std::mutex lock;
    std::map<const vpc::Machine*, std::weak_ptr<Standin>> standins;
};

Registry& registry() {
    static Registry r;
    return r;
}

std::shared_ptr<Standin> standin_of(const vpc::Machine& machine) {
    Registry& r = registry();
    const std::lock_guard<std::mutex> guard(r.lock);
    const auto found = r.standins.find(&machine);
    return found == r.standins.end() ? nullptr : found->second.lock();
}

bool parse_number(const std::string& text, long& value) {
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    int base = 10;
    if (text.size() - at > 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        base = 16;
        at += 2;
    }
    if (at == text.size()) {
        return false;
    }
    for (std::size_t i = at; i < text.size(); ++i) {
        const bool digit = base == 10 ? std::isdigit(static_cast<unsigned char>(text[i])) != 0
                                      : std::isxdigit(static_cast<unsigned char>(text[i])) != 0;
        if (!digit) {
            return false;
        }
    }
    errno = 0;
    const long magnitude = std::strtol(text.c_str() + at, nullptr, base);
    if (errno == ERANGE) {
        return false;
    }
    value = negative ? -magnitude : magnitude;
    return value >= number_lowest && value <= number_highest;
}

int16_t as_word(long value) { return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)); }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// One character of the list at text[at]; advances at. False when an escape
// is malformed.
bool next_character(const std::string& text, std::size_t& at, uint8_t& c, std::string& error) {
    if (text[at] != '\\') {
        c = static_cast<uint8_t>(text[at++]);
        return true;
    }
    if (at + 1 < text.size() && (text[at + 1] == '\\' || text[at + 1] == '-')) {
        c = static_cast<uint8_t>(text[at + 1]);
        at += 2;
        return true;
    }
    if (at + 3 < text.size() && text[at + 1] == 'x' && hex_digit(text[at + 2]) >= 0 &&
        hex_digit(text[at + 3]) >= 0) {
        c = static_cast<uint8_t>(hex_digit(text[at + 2]) * 16 + hex_digit(text[at + 3]));
        at += 4;
        return true;
    }
    error =
        "bad escape at position " + std::to_string(at + 1) + " of the characters (use \\xHH, \\\\ or \\-)";
    return false;
}

bool parse_characters(const std::string& text, CharacterSet& set, std::string& error) {
    set.fill(false);
    std::size_t at = 0;
    while (at < text.size()) {
        uint8_t first = 0;
        if (!next_character(text, at, first, error)) {
            return false;
        }
        uint8_t last = first;
        // a '-' with a character after it makes a range
        if (at + 1 < text.size() && text[at] == '-') {
            ++at;
            if (!next_character(text, at, last, error)) {
                return false;
            }
            if (last < first) {
                error = "the range " + std::to_string(first) + "-" + std::to_string(last) +
                        " of the characters runs backwards";
                return false;
            }
        }
        if (first == 0) {
            error = "code 0 cannot be a word character";
            return false;
        }
        for (unsigned c = first; c <= last; ++c) {
            set[c] = true;
        }
    }
    return true;
}

// ---- the entry's functions, on the caller's memory

uint16_t at(uint16_t base, uint16_t offset) { return static_cast<uint16_t>(base + offset); }

void fill_parameters(vpc::Machine& m, const Standin& s, uint16_t ds, uint16_t bx) {
    m.memory.write16(ds, at(bx, layout::block_min_word_length),
                     static_cast<uint16_t>(s.holds.min_word_length));
    m.memory.write16(ds, at(bx, layout::block_min_before_hyphen),
                     static_cast<uint16_t>(s.holds.min_before_hyphen));
    m.memory.write16(ds, at(bx, layout::block_min_after_hyphen),
                     static_cast<uint16_t>(s.holds.min_after_hyphen));
    m.memory.write16(ds, at(bx, layout::block_status), static_cast<uint16_t>(s.settings.status));
    m.memory.write16(ds, at(bx, layout::block_option_1), static_cast<uint16_t>(s.settings.option_1));
    m.memory.write16(ds, at(bx, layout::block_option_2), static_cast<uint16_t>(s.settings.option_2));
    const std::size_t length = std::min(s.description.size(), description_limit);
    m.memory.write_block(ds, at(bx, layout::block_description), s.description.data(), length);
    m.memory.write8(ds, at(bx, static_cast<uint16_t>(layout::block_description + length)), 0);
}

Limits take_parameters(const vpc::Machine& m, uint16_t ds, uint16_t bx) {
    return Limits{static_cast<int16_t>(m.memory.read16(ds, at(bx, layout::block_min_word_length))),
                  static_cast<int16_t>(m.memory.read16(ds, at(bx, layout::block_min_before_hyphen))),
                  static_cast<int16_t>(m.memory.read16(ds, at(bx, layout::block_min_after_hyphen)))};
}

void fill_table(vpc::Machine& m, const Standin& s, uint16_t ds, uint16_t si) {
    for (uint16_t code = 0; code < table_size; ++code) {
        const bool word = code != 0 && s.characters[code];
        m.memory.write8(ds, at(si, code), word ? layout::word_character : layout::not_a_word_character);
    }
}

void serve(vpc::Machine& m, Standin& s, Registers& regs) {
    const uint8_t code = regs.ah();
    std::string event = "resident " + std::to_string(code);
    bool known = true;
    switch (code) {
    case layout::function_read_parameters: fill_parameters(m, s, regs.ds, regs.bx); break;
    case layout::function_write_parameters:
        s.holds = take_parameters(m, regs.ds, regs.bx);
        event += " min_before_hyphen=" + std::to_string(s.holds.min_before_hyphen) +
                 " min_after_hyphen=" + std::to_string(s.holds.min_after_hyphen);
        break;
    case layout::function_read_table: fill_table(m, s, regs.ds, regs.si); break;
    case layout::function_code_3: regs.ax = layout::version; break;
    default:
        known = false;
        event += " unknown";
        break;
    }
    regs.set_carry(!known);
    m.trace_event(event);
}

}  // namespace

bool apply_resident_setting(ResidentSettings& settings, const std::string& field, const std::string& value,
                            std::string& error) {
    const std::map<std::string, int16_t ResidentSettings::*> numbers = {
        {"min_word_length", &ResidentSettings::min_word_length},
        {"min_before_hyphen", &ResidentSettings::min_before_hyphen},
        {"min_after_hyphen", &ResidentSettings::min_after_hyphen},
        {"status", &ResidentSettings::status},
        {"option_1", &ResidentSettings::option_1},
        {"option_2", &ResidentSettings::option_2},
    };
    const auto number_field = numbers.find(field);
    if (number_field != numbers.end() || field == "segment") {
        long number = 0;
        if (!parse_number(value, number)) {
            error = "resident " + field + ": \"" + value + "\" is not a 16-bit number";
            return false;
        }
        if (number_field != numbers.end()) {
            settings.*(number_field->second) = as_word(number);
        } else if (number < vpc::first_dos_paragraph || number >= vpc::end_of_conventional) {
            error = "resident segment: \"" + value + "\" is not a paragraph of DOS memory (0100h to 9FFFh)";
            return false;
        } else {
            settings.segment = static_cast<uint16_t>(number);
            settings.segment_given = true;
        }
        return true;
    }
    if (field == "description") {
        if (value.size() > description_limit) {
            error = "resident description: longer than " + std::to_string(description_limit) + " characters";
            return false;
        }
        settings.description = value;
        settings.description_given = true;
        return true;
    }
    if (field == "characters") {
        CharacterSet set{};
        if (!parse_characters(value, set, error)) {
            error = "resident characters: " + error;
            return false;
        }
        settings.characters = value;
        settings.characters_given = true;
        return true;
    }
    error = "resident: unknown field \"" + field +
            "\" (min_word_length, min_before_hyphen, min_after_hyphen, status, option_1, option_2, "
            "description, characters, segment)";
    return false;
}

bool start_resident(vpc::Machine& machine, const ResidentSettings& settings, std::string& error) {
    if (standin_of(machine) != nullptr) {
        error = "resident: a resident dictionary is already running on this machine";
        return false;
    }
    auto standin = std::make_shared<Standin>();
    standin->settings = settings;
    standin->description = settings.description.empty() && !settings.description_given ? default_description
                                                                                       : settings.description;
    if (standin->description.size() > description_limit) {
        standin->description.resize(description_limit);
    }
    const std::string characters = settings.characters_given ? settings.characters : default_characters;
    if (!parse_characters(characters, standin->characters, error)) {
        error = "resident characters: " + error;
        return false;
    }
    standin->holds = Limits{settings.min_word_length, settings.min_before_hyphen, settings.min_after_hyphen};

    uint16_t segment = settings.segment;
    if (settings.segment_given) {
        if (!machine.dos_memory.allocate_at(segment, standin_paragraphs)) {
            char where[8];
            std::snprintf(where, sizeof where, "%04Xh", segment);
            error = std::string("resident: no free DOS memory at segment ") + where;
            return false;
        }
    } else {
        uint16_t largest = 0;
        segment = machine.dos_memory.allocate(standin_paragraphs, largest);
        if (segment == 0) {
            error = "resident: not enough DOS memory";
            return false;
        }
    }
    standin->segment = segment;

    machine.memory.fill(segment, 0, 0, std::size_t{standin_paragraphs} * vpc::paragraph_size);
    constexpr layout::Signature signature = layout::joined_signature();
    machine.memory.write_block(segment, layout::marker_signature, signature.bytes, sizeof signature.bytes);
    machine.memory.write16(segment, layout::marker_entry_offset, entry_offset);
    machine.memory.write16(segment, layout::marker_entry_segment, segment);
    const uint16_t routine = machine.register_native(
        [standin](vpc::Machine& m, Registers& regs, platform::FarAddress) { serve(m, *standin, regs); });
    machine.write_thunk(segment, entry_offset, routine);

    Registry& r = registry();
    const std::lock_guard<std::mutex> guard(r.lock);
    for (auto it = r.standins.begin(); it != r.standins.end();) {
        it = it->second.expired() ? r.standins.erase(it) : std::next(it);
    }
    r.standins[&machine] = standin;
    return true;
}

std::string resident_holdings(const vpc::Machine& machine) {
    const std::shared_ptr<Standin> standin = standin_of(machine);
    if (standin == nullptr) {
        return "";
    }
    return "resident holds min_word_length=" + std::to_string(standin->holds.min_word_length) +
           " min_before_hyphen=" + std::to_string(standin->holds.min_before_hyphen) +
           " min_after_hyphen=" + std::to_string(standin->holds.min_after_hyphen);
}

}  // namespace components
