// The PC's code pages as their tables of 256 glyphs: the one source of
// what each byte shows, for the launcher, the stand-ins, the pattern builder
// and the tests. A page is code page 437's lower half (ASCII and the
// symbols drawn for the control codes) under an upper half of its own; a
// byte a page leaves undefined shows as the replacement character and is
// no character's form. The conversions are in host/codepage.h.
//
// Each page's way back, from a character to the byte that shows it, is an
// index made from its table when the program is compiled.
//
// To add one: its upper half here, a CodePage beside the others (its
// number, its table and the index made from it, and the script its letters
// are in besides the Latin one) and an entry in code_pages below.
#pragma once

#include <array>
#include <cstdint>

#include "host/cp437.h"

namespace host {

// The character each byte shows as.
using CodePageTable = std::array<char32_t, 256>;

// The alphabet a code page is for, besides the Latin letters every page
// holds: its capitals fold to their small letters for looking words up.
// Code page 437's Greek letters are mathematical signs, not a script.
enum class Script : uint8_t { latin, greek, cyrillic };

// A page's way back, by character: the byte a character comes back as, 0
// for none (the upper half, 7Fh and the control codes; printable ASCII is
// its own byte), the highest of two bytes with one glyph (in code page 850
// the pilcrow and the section sign are both), no undefined byte. The glyphs
// of every page lie in two windows of characters.
struct ByteIndex {
    static constexpr char32_t letters_start = 0x80;  // Latin, Greek, Cyrillic
    static constexpr char32_t letters_end = 0x500;
    static constexpr char32_t signs_start = 0x2000;  // punctuation, signs, box drawing
    static constexpr char32_t signs_end = 0x2700;
    std::array<uint8_t, letters_end - letters_start> letters;
    std::array<uint8_t, signs_end - signs_start> signs;

    // the byte of c, 0 for none
    constexpr uint8_t byte_of(char32_t c) const {
        if (c >= letters_start && c < letters_end) {
            return letters[c - letters_start];
        }
        return c >= signs_start && c < signs_end ? signs[c - signs_start] : 0;
    }
};

struct CodePage {
    const char* name;  // "code page 437"
    const CodePageTable* glyphs;
    const ByteIndex* bytes;  // made from glyphs
    uint16_t number;         // 437
    Script script;
};

namespace detail {
// What a byte the code page leaves undefined shows as.
constexpr char32_t no_glyph = U'\uFFFD';

// The upper halves, bytes 0x80 to 0xFF.
// clang-format off
inline constexpr std::array<char32_t, 128> cp850_upper_half = {
    // 0x80
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 0x90
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00F8', U'\u00A3', U'\u00D8', U'\u00D7', U'\u0192',
    // 0xA0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u00AE', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u00C1', U'\u00C2', U'\u00C0',
    U'\u00A9', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u00A2', U'\u00A5', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u00E3', U'\u00C3',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u00A4',
    // 0xD0
    U'\u00F0', U'\u00D0', U'\u00CA', U'\u00CB', U'\u00C8', U'\u0131', U'\u00CD', U'\u00CE',
    U'\u00CF', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u00A6', U'\u00CC', U'\u2580',
    // 0xE0
    U'\u00D3', U'\u00DF', U'\u00D4', U'\u00D2', U'\u00F5', U'\u00D5', U'\u00B5', U'\u00FE',
    U'\u00DE', U'\u00DA', U'\u00DB', U'\u00D9', U'\u00FD', U'\u00DD', U'\u00AF', U'\u00B4',
    // 0xF0
    U'\u00AD', U'\u00B1', U'\u2017', U'\u00BE', U'\u00B6', U'\u00A7', U'\u00F7', U'\u00B8',
    U'\u00B0', U'\u00A8', U'\u00B7', U'\u00B9', U'\u00B3', U'\u00B2', U'\u25A0', U'\u00A0',
};
inline constexpr std::array<char32_t, 128> cp852_upper_half = {
    // 0x80
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u016F', U'\u0107', U'\u00E7',
    U'\u0142', U'\u00EB', U'\u0150', U'\u0151', U'\u00EE', U'\u0179', U'\u00C4', U'\u0106',
    // 0x90
    U'\u00C9', U'\u0139', U'\u013A', U'\u00F4', U'\u00F6', U'\u013D', U'\u013E', U'\u015A',
    U'\u015B', U'\u00D6', U'\u00DC', U'\u0164', U'\u0165', U'\u0141', U'\u00D7', U'\u010D',
    // 0xA0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u0104', U'\u0105', U'\u017D', U'\u017E',
    U'\u0118', U'\u0119', U'\u00AC', U'\u017A', U'\u010C', U'\u015F', U'\u00AB', U'\u00BB',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u00C1', U'\u00C2', U'\u011A',
    U'\u015E', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u017B', U'\u017C', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u0102', U'\u0103',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u00A4',
    // 0xD0
    U'\u0111', U'\u0110', U'\u010E', U'\u00CB', U'\u010F', U'\u0147', U'\u00CD', U'\u00CE',
    U'\u011B', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u0162', U'\u016E', U'\u2580',
    // 0xE0
    U'\u00D3', U'\u00DF', U'\u00D4', U'\u0143', U'\u0144', U'\u0148', U'\u0160', U'\u0161',
    U'\u0154', U'\u00DA', U'\u0155', U'\u0170', U'\u00FD', U'\u00DD', U'\u0163', U'\u00B4',
    // 0xF0
    U'\u00AD', U'\u02DD', U'\u02DB', U'\u02C7', U'\u02D8', U'\u00A7', U'\u00F7', U'\u00B8',
    U'\u00B0', U'\u00A8', U'\u02D9', U'\u0171', U'\u0158', U'\u0159', U'\u25A0', U'\u00A0',
};
inline constexpr std::array<char32_t, 128> cp857_upper_half = {
    // 0x80
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u0131', U'\u00C4', U'\u00C5',
    // 0x90
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u0130', U'\u00D6', U'\u00DC', U'\u00F8', U'\u00A3', U'\u00D8', U'\u015E', U'\u015F',
    // 0xA0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u011E', U'\u011F',
    U'\u00BF', U'\u00AE', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u00C1', U'\u00C2', U'\u00C0',
    U'\u00A9', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u00A2', U'\u00A5', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u00E3', U'\u00C3',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u00A4',
    // 0xD0
    U'\u00BA', U'\u00AA', U'\u00CA', U'\u00CB', U'\u00C8', no_glyph, U'\u00CD', U'\u00CE',
    U'\u00CF', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u00A6', U'\u00CC', U'\u2580',
    // 0xE0
    U'\u00D3', U'\u00DF', U'\u00D4', U'\u00D2', U'\u00F5', U'\u00D5', U'\u00B5', no_glyph,
    U'\u00D7', U'\u00DA', U'\u00DB', U'\u00D9', U'\u00EC', U'\u00FF', U'\u00AF', U'\u00B4',
    // 0xF0
    U'\u00AD', U'\u00B1', no_glyph, U'\u00BE', U'\u00B6', U'\u00A7', U'\u00F7', U'\u00B8',
    U'\u00B0', U'\u00A8', U'\u00B7', U'\u00B9', U'\u00B3', U'\u00B2', U'\u25A0', U'\u00A0',
};
inline constexpr std::array<char32_t, 128> cp866_upper_half = {
    // 0x80
    U'\u0410', U'\u0411', U'\u0412', U'\u0413', U'\u0414', U'\u0415', U'\u0416', U'\u0417',
    U'\u0418', U'\u0419', U'\u041A', U'\u041B', U'\u041C', U'\u041D', U'\u041E', U'\u041F',
    // 0x90
    U'\u0420', U'\u0421', U'\u0422', U'\u0423', U'\u0424', U'\u0425', U'\u0426', U'\u0427',
    U'\u0428', U'\u0429', U'\u042A', U'\u042B', U'\u042C', U'\u042D', U'\u042E', U'\u042F',
    // 0xA0
    U'\u0430', U'\u0431', U'\u0432', U'\u0433', U'\u0434', U'\u0435', U'\u0436', U'\u0437',
    U'\u0438', U'\u0439', U'\u043A', U'\u043B', U'\u043C', U'\u043D', U'\u043E', U'\u043F',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 0xD0
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0
    U'\u0440', U'\u0441', U'\u0442', U'\u0443', U'\u0444', U'\u0445', U'\u0446', U'\u0447',
    U'\u0448', U'\u0449', U'\u044A', U'\u044B', U'\u044C', U'\u044D', U'\u044E', U'\u044F',
    // 0xF0
    U'\u0401', U'\u0451', U'\u0404', U'\u0454', U'\u0407', U'\u0457', U'\u040E', U'\u045E',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u2116', U'\u00A4', U'\u25A0', U'\u00A0',
};
inline constexpr std::array<char32_t, 128> cp737_upper_half = {
    // 0x80
    U'\u0391', U'\u0392', U'\u0393', U'\u0394', U'\u0395', U'\u0396', U'\u0397', U'\u0398',
    U'\u0399', U'\u039A', U'\u039B', U'\u039C', U'\u039D', U'\u039E', U'\u039F', U'\u03A0',
    // 0x90
    U'\u03A1', U'\u03A3', U'\u03A4', U'\u03A5', U'\u03A6', U'\u03A7', U'\u03A8', U'\u03A9',
    U'\u03B1', U'\u03B2', U'\u03B3', U'\u03B4', U'\u03B5', U'\u03B6', U'\u03B7', U'\u03B8',
    // 0xA0
    U'\u03B9', U'\u03BA', U'\u03BB', U'\u03BC', U'\u03BD', U'\u03BE', U'\u03BF', U'\u03C0',
    U'\u03C1', U'\u03C3', U'\u03C2', U'\u03C4', U'\u03C5', U'\u03C6', U'\u03C7', U'\u03C8',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 0xD0
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0
    U'\u03C9', U'\u03AC', U'\u03AD', U'\u03AE', U'\u03CA', U'\u03AF', U'\u03CC', U'\u03CD',
    U'\u03CB', U'\u03CE', U'\u0386', U'\u0388', U'\u0389', U'\u038A', U'\u038C', U'\u038E',
    // 0xF0
    U'\u038F', U'\u00B1', U'\u2265', U'\u2264', U'\u03AA', U'\u03AB', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};
inline constexpr std::array<char32_t, 128> cp869_upper_half = {
    // 0x80
    no_glyph, no_glyph, no_glyph, no_glyph, no_glyph, no_glyph, U'\u0386', no_glyph,
    U'\u00B7', U'\u00AC', U'\u00A6', U'\u2018', U'\u2019', U'\u0388', U'\u2015', U'\u0389',
    // 0x90
    U'\u038A', U'\u03AA', U'\u038C', no_glyph, no_glyph, U'\u038E', U'\u03AB', U'\u00A9',
    U'\u038F', U'\u00B2', U'\u00B3', U'\u03AC', U'\u00A3', U'\u03AD', U'\u03AE', U'\u03AF',
    // 0xA0
    U'\u03CA', U'\u0390', U'\u03CC', U'\u03CD', U'\u0391', U'\u0392', U'\u0393', U'\u0394',
    U'\u0395', U'\u0396', U'\u0397', U'\u00BD', U'\u0398', U'\u0399', U'\u00AB', U'\u00BB',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u039A', U'\u039B', U'\u039C',
    U'\u039D', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u039E', U'\u039F', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u03A0', U'\u03A1',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u03A3',
    // 0xD0
    U'\u03A4', U'\u03A5', U'\u03A6', U'\u03A7', U'\u03A8', U'\u03A9', U'\u03B1', U'\u03B2',
    U'\u03B3', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u03B4', U'\u03B5', U'\u2580',
    // 0xE0
    U'\u03B6', U'\u03B7', U'\u03B8', U'\u03B9', U'\u03BA', U'\u03BB', U'\u03BC', U'\u03BD',
    U'\u03BE', U'\u03BF', U'\u03C0', U'\u03C1', U'\u03C3', U'\u03C2', U'\u03C4', U'\u0384',
    // 0xF0
    U'\u00AD', U'\u00B1', U'\u03C5', U'\u03C6', U'\u03C7', U'\u00A7', U'\u03C8', U'\u0385',
    U'\u00B0', U'\u00A8', U'\u03C9', U'\u03CB', U'\u03B0', U'\u03CE', U'\u25A0', U'\u00A0',
};
inline constexpr std::array<char32_t, 128> cp775_upper_half = {
    // 0x80
    U'\u0106', U'\u00FC', U'\u00E9', U'\u0101', U'\u00E4', U'\u0123', U'\u00E5', U'\u0107',
    U'\u0142', U'\u0113', U'\u0156', U'\u0157', U'\u012B', U'\u0179', U'\u00C4', U'\u00C5',
    // 0x90
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u014D', U'\u00F6', U'\u0122', U'\u00A2', U'\u015A',
    U'\u015B', U'\u00D6', U'\u00DC', U'\u00F8', U'\u00A3', U'\u00D8', U'\u00D7', U'\u00A4',
    // 0xA0
    U'\u0100', U'\u012A', U'\u00F3', U'\u017B', U'\u017C', U'\u017A', U'\u201D', U'\u00A6',
    U'\u00A9', U'\u00AE', U'\u00AC', U'\u00BD', U'\u00BC', U'\u0141', U'\u00AB', U'\u00BB',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u0104', U'\u010C', U'\u0118',
    U'\u0116', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u012E', U'\u0160', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u0172', U'\u016A',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u017D',
    // 0xD0
    U'\u0105', U'\u010D', U'\u0119', U'\u0117', U'\u012F', U'\u0161', U'\u0173', U'\u016B',
    U'\u017E', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0
    U'\u00D3', U'\u00DF', U'\u014C', U'\u0143', U'\u00F5', U'\u00D5', U'\u00B5', U'\u0144',
    U'\u0136', U'\u0137', U'\u013B', U'\u013C', U'\u0146', U'\u0112', U'\u0145', U'\u2019',
    // 0xF0
    U'\u00AD', U'\u00B1', U'\u201C', U'\u00BE', U'\u00B6', U'\u00A7', U'\u00F7', U'\u201E',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u00B9', U'\u00B3', U'\u00B2', U'\u25A0', U'\u00A0',
};
inline constexpr std::array<char32_t, 128> cp860_upper_half = {
    // 0x80
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E3', U'\u00E0', U'\u00C1', U'\u00E7',
    U'\u00EA', U'\u00CA', U'\u00E8', U'\u00CD', U'\u00D4', U'\u00EC', U'\u00C3', U'\u00C2',
    // 0x90
    U'\u00C9', U'\u00C0', U'\u00C8', U'\u00F4', U'\u00F5', U'\u00F2', U'\u00DA', U'\u00F9',
    U'\u00CC', U'\u00D5', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00D9', U'\u20A7', U'\u00D3',
    // 0xA0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u00D2', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 0xD0
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // 0xF0
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};
inline constexpr std::array<char32_t, 128> cp863_upper_half = {
    // 0x80
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00C2', U'\u00E0', U'\u00B6', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u2017', U'\u00C0', U'\u00A7',
    // 0x90
    U'\u00C9', U'\u00C8', U'\u00CA', U'\u00F4', U'\u00CB', U'\u00CF', U'\u00FB', U'\u00F9',
    U'\u00A4', U'\u00D4', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00D9', U'\u00DB', U'\u0192',
    // 0xA0
    U'\u00A6', U'\u00B4', U'\u00F3', U'\u00FA', U'\u00A8', U'\u00B8', U'\u00B3', U'\u00AF',
    U'\u00CE', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00BE', U'\u00AB', U'\u00BB',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 0xD0
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // 0xF0
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};
inline constexpr std::array<char32_t, 128> cp865_upper_half = {
    // 0x80
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 0x90
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00F8', U'\u00A3', U'\u00D8', U'\u20A7', U'\u0192',
    // 0xA0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00A4',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 0xD0
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // 0xF0
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};
// clang-format on

constexpr unsigned half = 0x80;

// A code page's table: code page 437's lower half, then upper.
constexpr CodePageTable with_upper_half(const std::array<char32_t, half>& upper) {
    CodePageTable glyphs{};
    for (unsigned code = 0; code < half; ++code) {
        glyphs[code] = cp437_glyphs[code];
    }
    for (unsigned code = half; code < glyphs.size(); ++code) {
        glyphs[code] = upper[code - half];
    }
    return glyphs;
}

inline constexpr CodePageTable cp850_glyphs = with_upper_half(cp850_upper_half);  // Western Europe
inline constexpr CodePageTable cp852_glyphs = with_upper_half(cp852_upper_half);  // Central Europe
inline constexpr CodePageTable cp857_glyphs = with_upper_half(cp857_upper_half);  // Turkish
inline constexpr CodePageTable cp866_glyphs = with_upper_half(cp866_upper_half);  // Cyrillic
inline constexpr CodePageTable cp737_glyphs = with_upper_half(cp737_upper_half);  // Greek
inline constexpr CodePageTable cp869_glyphs = with_upper_half(cp869_upper_half);  // Greek, both accents
inline constexpr CodePageTable cp775_glyphs = with_upper_half(cp775_upper_half);  // Baltic
inline constexpr CodePageTable cp860_glyphs = with_upper_half(cp860_upper_half);  // Portuguese
inline constexpr CodePageTable cp863_glyphs = with_upper_half(cp863_upper_half);  // Canadian French
inline constexpr CodePageTable cp865_glyphs = with_upper_half(cp865_upper_half);  // Nordic

constexpr unsigned control_end_code = 0x20;  // the control codes' glyphs below it
constexpr unsigned delete_code = 0x7F;

// A glyph outside both windows of ByteIndex: no constant, so that a page
// holding one does not compile.
inline uint8_t glyph_outside_the_index() { return 0; }

// The index of the way back from a page's table (see ByteIndex): byte by
// byte upwards, so that the higher of two bytes with one glyph holds.
constexpr ByteIndex byte_index(const CodePageTable& glyphs) {
    ByteIndex index{};
    for (unsigned code = 1; code < glyphs.size(); ++code) {
        const char32_t c = glyphs[code];
        if ((code >= control_end_code && code < delete_code) || c == no_glyph) {
            continue;
        }
        if (c >= ByteIndex::letters_start && c < ByteIndex::letters_end) {
            index.letters[c - ByteIndex::letters_start] = static_cast<uint8_t>(code);
        } else if (c >= ByteIndex::signs_start && c < ByteIndex::signs_end) {
            index.signs[c - ByteIndex::signs_start] = static_cast<uint8_t>(code);
        } else {
            index.letters[0] = glyph_outside_the_index();
        }
    }
    return index;
}

template <const CodePageTable& glyphs>
inline constexpr ByteIndex byte_index_of = byte_index(glyphs);

inline constexpr CodePage cp437_page{"code page 437", &cp437_glyphs, &byte_index_of<cp437_glyphs>, 437,
                                     Script::latin};
inline constexpr CodePage cp850_page{"code page 850", &cp850_glyphs, &byte_index_of<cp850_glyphs>, 850,
                                     Script::latin};
inline constexpr CodePage cp852_page{"code page 852", &cp852_glyphs, &byte_index_of<cp852_glyphs>, 852,
                                     Script::latin};
inline constexpr CodePage cp857_page{"code page 857", &cp857_glyphs, &byte_index_of<cp857_glyphs>, 857,
                                     Script::latin};
inline constexpr CodePage cp866_page{"code page 866", &cp866_glyphs, &byte_index_of<cp866_glyphs>, 866,
                                     Script::cyrillic};
inline constexpr CodePage cp737_page{"code page 737", &cp737_glyphs, &byte_index_of<cp737_glyphs>, 737,
                                     Script::greek};
inline constexpr CodePage cp869_page{"code page 869", &cp869_glyphs, &byte_index_of<cp869_glyphs>, 869,
                                     Script::greek};
inline constexpr CodePage cp775_page{"code page 775", &cp775_glyphs, &byte_index_of<cp775_glyphs>, 775,
                                     Script::latin};
inline constexpr CodePage cp860_page{"code page 860", &cp860_glyphs, &byte_index_of<cp860_glyphs>, 860,
                                     Script::latin};
inline constexpr CodePage cp863_page{"code page 863", &cp863_glyphs, &byte_index_of<cp863_glyphs>, 863,
                                     Script::latin};
inline constexpr CodePage cp865_page{"code page 865", &cp865_glyphs, &byte_index_of<cp865_glyphs>, 865,
                                     Script::latin};
}  // namespace detail

// Every code page there is, in the order a language's page is looked for
// (the first that shows all its letters).
inline constexpr std::array<const CodePage*, 11> code_pages = {
    &detail::cp437_page, &detail::cp850_page, &detail::cp852_page, &detail::cp857_page,
    &detail::cp775_page, &detail::cp866_page, &detail::cp737_page, &detail::cp869_page,
    &detail::cp860_page, &detail::cp863_page, &detail::cp865_page,
};

inline const CodePage& code_page_437() { return detail::cp437_page; }
inline const CodePage& code_page_850() { return detail::cp850_page; }

// The code page of that number; null when there is none.
inline const CodePage* find_code_page(int number) {
    for (const CodePage* page : code_pages) {
        if (page->number == number) {
            return page;
        }
    }
    return nullptr;
}

}  // namespace host
