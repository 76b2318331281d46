// The exchange with the resident dictionary: the marker by which it is
// found in conventional memory, its far entry's function codes and
// registers, the layout of the 512-byte parameter block and the values of
// the 256-byte character table. The program, the resident stand-in,
// RESIDENT.COM, the hyphenation modules (which read the resident's limits
// too) and the tests all take them from here. Freestanding.
//
// The far entry is reached by a far call with AH = the function code,
// AL = 0, DS:BX = the block, DS:SI = DS:DI = the buffer (the block itself
// for codes 0 and 1, the table for code 2); the resident answers with the
// carry flag clear, or set for a code it does not serve.
#pragma once

#include <cstddef>
#include <cstdint>

namespace contracts::resident {

// ---- the marker: 32 bytes at offset 0 of one of the resident's paragraphs

constexpr uint16_t marker_size = 32;
constexpr uint16_t marker_signature = 3;
constexpr uint16_t marker_entry_offset = 28;
constexpr uint16_t marker_entry_segment = 30;

// The signature in two pieces, so that an image which carries these
// constants never holds it as one run of bytes: a scan of memory must not
// take the program's, a module's or a test's copy for a marker. Only a
// resident joins them, in its own marker (joined_signature below).
inline constexpr char signature_head[] = "OBAX-RESIDENT";
inline constexpr char signature_tail[] = " DICTIONARY";
constexpr std::size_t signature_head_length = sizeof signature_head - 1;
constexpr std::size_t signature_length = signature_head_length + sizeof signature_tail - 1;
static_assert(signature_length == 24);
static_assert(marker_signature + signature_length < marker_entry_offset);

// Byte i of the signature (0 <= i < signature_length).
constexpr char signature_at(std::size_t i) {
    return i < signature_head_length ? signature_head[i] : signature_tail[i - signature_head_length];
}

struct Signature {
    char bytes[signature_length];
};

// The signature as one run, for a resident's marker.
constexpr Signature joined_signature() {
    Signature s{};
    for (std::size_t i = 0; i < signature_length; ++i) {
        s.bytes[i] = signature_at(i);
    }
    return s;
}

// The marker as a resident lays it out; words little-endian.
struct Marker {
    uint8_t lead[marker_signature];
    char signature[signature_length];
    uint8_t spare;
    uint16_t entry_offset;
    uint16_t entry_segment;
};
static_assert(sizeof(Marker) == marker_size);
static_assert(offsetof(Marker, signature) == marker_signature);
static_assert(offsetof(Marker, entry_offset) == marker_entry_offset);
static_assert(offsetof(Marker, entry_segment) == marker_entry_segment);

// The paragraphs searched for a marker, lowest first, both ends included.
constexpr uint16_t first_scanned_segment = 0x0040;
constexpr uint16_t last_scanned_segment = 0x9000;
// A marker whose entry segment is FFFFh has no entry: it is not taken.
constexpr uint16_t no_entry_segment = 0xFFFF;

// ---- the far entry

constexpr uint8_t function_read_parameters = 0;   // fill the block
constexpr uint8_t function_write_parameters = 1;  // take the limits from the block
constexpr uint8_t function_read_table = 2;        // fill the character table
constexpr uint8_t function_code_3 = 3;            // ours answer their version in AX
// Ours name the prepared pattern file the hyphenation module is to load:
// its DOS path, terminated, at most patterns_path_size bytes with the
// terminator, copied to DS:SI; the carry flag set when none is named (the
// module then loads its own, \QUILMAR\USDICT.PAT). The program never
// calls it.
constexpr uint8_t function_name_patterns = 4;
constexpr uint16_t patterns_path_size = 65;
constexpr unsigned function_shift = 8;  // the code travels in AH
constexpr uint16_t version = 0x0100;

// Our residents' own functions, which the program never calls: a second
// RESIDENT reads and changes the settings of the copy that is loaded,
// handing its settings record at DS:SI with the record's size in CX (the
// copy refuses, with the carry flag, a size that is not its own).
// A copy answers either with own_answer in AX when it did the work: a
// resident of another kind may clear the carry flag for codes it does not
// know, and AX then still holds the code.
constexpr uint8_t function_give_settings = 0x80;
constexpr uint8_t function_take_settings = 0x81;
constexpr uint16_t own_answer = 0x5253;  // "SR"

// ---- the parameter block: 512 bytes, words little-endian

constexpr uint16_t block_size = 512;
constexpr uint16_t block_entry_offset = 0x06;
constexpr uint16_t block_entry_segment = 0x08;
constexpr uint16_t block_min_word_length = 0x0A;
constexpr uint16_t block_min_before_hyphen = 0x0C;
constexpr uint16_t block_min_after_hyphen = 0x0E;
constexpr uint16_t block_status = 0x26;
constexpr uint16_t block_option_1 = 0x2A;
constexpr uint16_t block_option_2 = 0x2C;
constexpr uint16_t block_description = 0x76;
// the description's characters before its NUL, which ends within the block
constexpr uint16_t description_limit = block_size - block_description - 1;
static_assert(description_limit == 393);

// status: the resident cannot serve; any other value lets the program on
constexpr int16_t status_cannot_serve = -1;

// ---- the character table: one byte per character code

constexpr uint16_t table_size = 256;
constexpr uint8_t not_a_word_character = 0xFF;
// what our residents write for a word character (any value but FFh counts)
constexpr uint8_t word_character = 0x00;

}  // namespace contracts::resident
