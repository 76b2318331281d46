// The resident dictionary stand-in. It takes a DOS memory block before the
// program starts, lays its 32-byte marker at offset 0 of the block and puts
// a native thunk behind it as its far entry. The entry serves the function
// code in AH with the block at DS:BX and the buffer at DS:SI:
//   0  fills the block's parameters, status, switches and description
//   1  takes min_word_length, min_before_hyphen and min_after_hyphen
//   2  fills the 256-byte character table (0xFF: not a word character)
//   3  answers its version in AX
//   4  copies the DOS path of the prepared patterns it names (--resident
//      patterns=PATH) to DS:SI, terminated; carry set when it names none
// and sets the carry flag for any other code. It touches the caller's memory
// only inside the 512-byte block, the 256-byte table and the 65-byte path,
// byte by byte, and every call leaves a trace event.
#include "components/resident/resident_standin.h"

#include <algorithm>
#include <cstdio>

#include "contracts/resident.h"
#include "contracts/settings/resident_settings.h"

namespace components {

using platform::Registers;

namespace {

namespace layout = contracts::resident;
namespace grammar = contracts::settings;

// The far entry's thunk follows the marker.
constexpr uint16_t entry_offset = layout::marker_size;
// Three 16-byte paragraphs give 48 bytes: 32 for the marker and 16 for the thunk behind it. The
// assertion below stops the build when a longer marker or thunk no longer fits, so raise this
// number along with either.
constexpr uint16_t standin_paragraphs = 3;
static_assert(entry_offset + vpc::thunk_size <= standin_paragraphs * vpc::paragraph_size);

constexpr std::size_t description_limit = layout::description_limit;

// Signed words, as the block holds them. The fields are filled by position, so their order has to
// match every braced initializer of Limits; swapped fields would still compile.
struct Limits {
    int16_t min_word_length;
    int16_t min_before_hyphen;
    int16_t min_after_hyphen;
};

grammar::Text text_of(const std::string& s) { return grammar::Text{s.data(), s.size()}; }

// The characters setting read into set; false with error set.
bool read_characters(const std::string& text, grammar::CharacterSet& set, std::string& error) {
    const grammar::CharactersResult r = grammar::parse_characters(text_of(text), set);
    switch (r.error) {
    case grammar::CharactersError::none: return true;
    case grammar::CharactersError::bad_escape:
        error = "bad escape at position " + std::to_string(r.position) +
                " of the characters (use \\xHH, \\\\ or \\-)";
        break;
    case grammar::CharactersError::backwards_range:
        // std::to_string prints both ends as numbers, so that ends which cannot be displayed stay
        // readable in the message.
        error = "the range " + std::to_string(r.first) + "-" + std::to_string(r.last) +
                " of the characters runs backwards";
        break;
    case grammar::CharactersError::code_zero: error = "code 0 cannot be a word character"; break;
    }
    // The failing cases leave the switch with their reason in error, and the setting's name goes
    // in front of it once, here.
    error = "resident characters: " + error;
    return false;
}

// Whether some resident's marker is in the scanned range already.
bool marker_in_memory(const vpc::Machine& machine) {
    constexpr layout::Signature signature = layout::joined_signature();
    // The counter is 32 bits wide and narrowed inside the loop: a 16-bit one would wrap to 0 and
    // never end if the last scanned segment were FFFFh.
    for (uint32_t s = layout::first_scanned_segment; s <= layout::last_scanned_segment; ++s) {
        const auto segment = static_cast<uint16_t>(s);
        std::size_t i = 0;
        // Stops at the first byte that differs, so i reaches signature_length only where the whole
        // signature matched. A partial match moves on to the next segment.
        while (i < layout::signature_length &&
               machine.memory.read8(segment, static_cast<uint16_t>(layout::marker_signature + i)) ==
                   static_cast<uint8_t>(signature.bytes[i])) {
            ++i;
        }
        if (i == layout::signature_length) {
            return true;
        }
    }
    return false;
}

}  // namespace

// One running stand-in: what it was started with and what it holds now.
struct RunningResident {
    // Status, the two options and the patterns path are served from here for the whole run. The
    // three limits in it are only starting values; see holds.
    ResidentSettings settings;
    // The text actually served: the default already put in where none was given, and cut to
    // description_limit.
    std::string description;
    grammar::CharacterSet characters{};
    // The limits in force. They start as the settings' values, function 1 replaces all three at
    // once, and function 0 and resident_holdings read them.
    Limits holds{};
    uint16_t segment = 0;
};

namespace {

// ---- the entry's functions, on the caller's memory

uint16_t at(uint16_t base, uint16_t offset) { return static_cast<uint16_t>(base + offset); }

void fill_parameters(vpc::Machine& m, const RunningResident& s, uint16_t ds, uint16_t bx) {
    // at() keeps offsets within 16 bits, so a field past the end of the segment wraps to its
    // start: bx FFFEh plus 4 is 0002h. The casts keep the bits of negative values, -1 going out as
    // FFFFh, and take_parameters turns them back.
    m.memory.write16(ds, at(bx, layout::block_min_word_length),
                     static_cast<uint16_t>(s.holds.min_word_length));
    m.memory.write16(ds, at(bx, layout::block_min_before_hyphen),
                     static_cast<uint16_t>(s.holds.min_before_hyphen));
    m.memory.write16(ds, at(bx, layout::block_min_after_hyphen),
                     static_cast<uint16_t>(s.holds.min_after_hyphen));
    m.memory.write16(ds, at(bx, layout::block_status), static_cast<uint16_t>(s.settings.status));
    m.memory.write16(ds, at(bx, layout::block_option_1), static_cast<uint16_t>(s.settings.option_1));
    m.memory.write16(ds, at(bx, layout::block_option_2), static_cast<uint16_t>(s.settings.option_2));
    // The terminator goes right behind the copied characters, at block_description +
    // description_limit for the longest text. Bytes of the caller's field behind the terminator
    // keep what they held.
    const std::size_t length = std::min(s.description.size(), description_limit);
    m.memory.write_block(ds, at(bx, layout::block_description), s.description.data(), length);
    m.memory.write8(ds, at(bx, static_cast<uint16_t>(layout::block_description + length)), 0);
}

// Reads the same three words fill_parameters writes, in the order of the fields of Limits, and
// takes them as they stand: FFFFh becomes -1.
Limits take_parameters(const vpc::Machine& m, uint16_t ds, uint16_t bx) {
    return Limits{static_cast<int16_t>(m.memory.read16(ds, at(bx, layout::block_min_word_length))),
                  static_cast<int16_t>(m.memory.read16(ds, at(bx, layout::block_min_before_hyphen))),
                  static_cast<int16_t>(m.memory.read16(ds, at(bx, layout::block_min_after_hyphen)))};
}

void fill_table(vpc::Machine& m, const RunningResident& s, uint16_t ds, uint16_t si) {
    // code is wider than a byte so that it can reach table_size (256) and end the loop; a uint8_t
    // would go from 255 back to 0.
    for (uint16_t code = 0; code < layout::table_size; ++code) {
        const auto c = static_cast<uint8_t>(code);
        // Code 0 is answered as no word character whatever the set says, as table_of does for the
        // host's side.
        const bool word = c != 0 && grammar::contains(s.characters, c);
        m.memory.write8(ds, at(si, code), word ? layout::word_character : layout::not_a_word_character);
    }
}

void serve(vpc::Machine& m, RunningResident& s, Registers& regs) {
    const uint8_t code = regs.ah();
    std::string event = "resident " + std::to_string(code);
    bool known = true;
    switch (code) {
    case layout::function_read_parameters: fill_parameters(m, s, regs.ds, regs.bx); break;
    // The new limits go into the shared RunningResident, so the next function 0 hands them back
    // and the holder of start_resident's result sees them too.
    case layout::function_write_parameters:
        s.holds = take_parameters(m, regs.ds, regs.bx);
        event += " min_before_hyphen=" + std::to_string(s.holds.min_before_hyphen) +
                 " min_after_hyphen=" + std::to_string(s.holds.min_after_hyphen);
        break;
    case layout::function_read_table: fill_table(m, s, regs.ds, regs.si); break;
    // The version takes the whole of AX, so the function code the caller passed in AH is gone
    // afterwards.
    case layout::function_code_3: regs.ax = layout::version; break;
    // With no path named, size() + 1 is 1: the caller still gets a single zero byte, an empty
    // string, beside the carry flag.
    case layout::function_name_patterns:
        // the path and its terminator; carry when none is named
        m.memory.write_block(regs.ds, regs.si, s.settings.patterns.c_str(), s.settings.patterns.size() + 1);
        known = !s.settings.patterns.empty();
        event += known ? " " + s.settings.patterns : std::string(" none");
        break;
    default:
        known = false;
        event += " unknown";
        break;
    }
    // Written on every call, cleared as well as set, so that a carry left over from before the
    // call is not taken for a failure.
    regs.set_carry(!known);
    m.trace_event(event);
}

}  // namespace

// Takes one field=value pair into settings. Each failing path returns before anything is assigned,
// so a refused value leaves settings as they were, with the reason in error. A field given twice
// keeps the later value.
bool apply_resident_setting(ResidentSettings& settings, const std::string& field, const std::string& value,
                            std::string& error) {
    const grammar::Field which = grammar::field_named(text_of(field));
    if (grammar::is_block_number(which) || which == grammar::Field::segment) {
        int32_t number = 0;
        if (!grammar::parse_number(text_of(value), number)) {
            error = "resident " + field + ": \"" + value + "\" is not a 16-bit number";
            return false;
        }
        const int16_t word = grammar::as_word(number);
        switch (which) {
        case grammar::Field::min_word_length: settings.min_word_length = word; break;
        case grammar::Field::min_before_hyphen: settings.min_before_hyphen = word; break;
        case grammar::Field::min_after_hyphen: settings.min_after_hyphen = word; break;
        case grammar::Field::status: settings.status = word; break;
        case grammar::Field::option_1: settings.option_1 = word; break;
        case grammar::Field::option_2: settings.option_2 = word; break;
        // The segment is handled here. A block number added to the grammar needs a case of its own
        // above, or it would be taken for a segment.
        default:
            // Tested on number rather than word: as a signed 16-bit value 9FFFh is -24577 and
            // would fail the lower bound.
            if (number < vpc::first_dos_paragraph || number >= vpc::end_of_conventional) {
                error =
                    "resident segment: \"" + value + "\" is not a paragraph of DOS memory (0100h to 9FFFh)";
                return false;
            }
            settings.segment = static_cast<uint16_t>(number);
            // start_resident goes by this flag, not by the value, to choose between a fixed
            // segment and one DOS memory picks.
            settings.segment_given = true;
            break;
        }
        return true;
    }
    if (which == grammar::Field::description) {
        if (value.size() > description_limit) {
            error = "resident description: longer than " + std::to_string(description_limit) + " characters";
            return false;
        }
        settings.description = value;
        // Lets an empty description stand as one; without the flag, empty text means the default.
        settings.description_given = true;
        return true;
    }
    if (which == grammar::Field::characters) {
        // Parsed here only to refuse bad text early. The text itself is stored, and start_resident
        // and settings_word_characters parse it again.
        grammar::CharacterSet set{};
        if (!read_characters(value, set, error)) {
            return false;
        }
        settings.characters = value;
        settings.characters_given = true;
        return true;
    }
    if (which == grammar::Field::patterns) {
        // The size counts the terminator, so a path of exactly patterns_path_size characters is
        // refused. Function 4 writes the path without a check of its own and relies on this limit.
        if (value.size() >= layout::patterns_path_size) {
            error = "resident patterns: a DOS path of at most " +
                    std::to_string(layout::patterns_path_size - 1) + " characters";
            return false;
        }
        settings.patterns = value;
        return true;
    }
    error = "resident: unknown field \"" + field +
            "\" (min_word_length, min_before_hyphen, min_after_hyphen, status, option_1, option_2, "
            "description, characters, segment, patterns)";
    return false;
}

std::shared_ptr<const RunningResident> start_resident(vpc::Machine& machine, const ResidentSettings& settings,
                                                      std::string& error) {
    if (marker_in_memory(machine)) {
        error = "resident: a resident dictionary is already running on this machine";
        return nullptr;
    }
    auto standin = std::make_shared<RunningResident>();
    standin->settings = settings;
    standin->description = settings.description.empty() && !settings.description_given
                               ? grammar::default_description
                               : settings.description;
    // Settings filled without apply_resident_setting may hold a longer text; it is cut here, not
    // refused.
    if (standin->description.size() > description_limit) {
        standin->description.resize(description_limit);
    }
    const std::string characters =
        settings.characters_given ? settings.characters : grammar::default_characters;
    // For the characters the flag alone decides: text set without characters_given is passed over
    // for the default.
    if (!read_characters(characters, standin->characters, error)) {
        return nullptr;
    }
    standin->holds = Limits{settings.min_word_length, settings.min_before_hyphen, settings.min_after_hyphen};

    uint16_t segment = settings.segment;
    if (settings.segment_given) {
        // A segment asked for by number is taken exactly there or the start fails; no other place
        // is tried.
        if (!machine.dos_memory.allocate_at(segment, standin_paragraphs)) {
            char where[8];
            std::snprintf(where, sizeof where, "%04Xh", segment);
            error = std::string("resident: no free DOS memory at segment ") + where;
            return nullptr;
        }
    } else {
        uint16_t largest = 0;
        segment = machine.dos_memory.allocate(standin_paragraphs, largest);
        if (segment == 0) {
            error = "resident: not enough DOS memory";
            return nullptr;
        }
    }
    standin->segment = segment;

    // Clears the whole block first, so that bytes neither the marker nor the thunk covers read as
    // zero. Done later, it would wipe them.
    machine.memory.fill(segment, 0, 0, std::size_t{standin_paragraphs} * vpc::paragraph_size);
    constexpr layout::Signature signature = layout::joined_signature();
    machine.memory.write_block(segment, layout::marker_signature, signature.bytes, sizeof signature.bytes);
    // Offset and segment together form the far address programs call: the block's own segment with
    // offset 0020h, right behind the 32-byte marker.
    machine.memory.write16(segment, layout::marker_entry_offset, entry_offset);
    machine.memory.write16(segment, layout::marker_entry_segment, segment);
    // The routine holds its own shared_ptr, so the state lives on even if the caller drops the
    // returned one. Registering comes first because the thunk needs the number it yields.
    const uint16_t routine = machine.register_native(
        [standin](vpc::Machine& m, Registers& regs, platform::FarAddress) { serve(m, *standin, regs); });
    machine.write_thunk(segment, entry_offset, routine);
    return standin;
}

namespace {
std::array<bool, 256> table_of(const grammar::CharacterSet& set) {
    std::array<bool, 256> table{};
    // Starts at 1: entry 0 keeps its initial false, matching the table function 2 serves.
    for (std::size_t code = 1; code < table.size(); ++code) {
        table[code] = grammar::contains(set, static_cast<uint8_t>(code));
    }
    return table;
}
}  // namespace

std::array<bool, 256> settings_word_characters(const ResidentSettings& settings) {
    grammar::CharacterSet set{};
    std::string ignored;
    if (!read_characters(settings.characters_given ? settings.characters : grammar::default_characters, set,
                         ignored)) {
        return {};
    }
    return table_of(set);
}

// Taken from the set parsed at the start, which no function of the entry changes, so it agrees
// with function 2 at any time.
std::array<bool, 256> served_word_characters(const RunningResident& resident) {
    return table_of(resident.characters);
}

// Shows the limits as they are now, including what a program wrote through function 1, which may
// differ from the settings.
std::string resident_holdings(const RunningResident& resident) {
    return "resident holds min_word_length=" + std::to_string(resident.holds.min_word_length) +
           " min_before_hyphen=" + std::to_string(resident.holds.min_before_hyphen) +
           " min_after_hyphen=" + std::to_string(resident.holds.min_after_hyphen);
}

}  // namespace components
