// The resident dictionary: its parameter block, its character table, the
// memory scan that finds it and the far-call gate to it.
#pragma once

#include <cstddef>
#include <cstdint>

// The record exchanged with the resident; words little-endian.
struct ResidentBlock {
    uint8_t resident_0[6];
    uint16_t entry_offset;
    uint16_t entry_segment;
    int16_t min_word_length;
    int16_t min_before_hyphen;
    int16_t min_after_hyphen;
    uint8_t resident_16[22];
    int16_t status;
    uint8_t resident_40[2];
    int16_t option_1;
    int16_t option_2;
    uint8_t resident_46[72];
    char description[394];
};

static_assert(sizeof(ResidentBlock) == 512);
static_assert(offsetof(ResidentBlock, entry_offset) == 6);
static_assert(offsetof(ResidentBlock, entry_segment) == 8);
static_assert(offsetof(ResidentBlock, min_word_length) == 0x0A);
static_assert(offsetof(ResidentBlock, min_before_hyphen) == 0x0C);
static_assert(offsetof(ResidentBlock, min_after_hyphen) == 0x0E);
static_assert(offsetof(ResidentBlock, status) == 0x26);
static_assert(offsetof(ResidentBlock, option_1) == 0x2A);
static_assert(offsetof(ResidentBlock, option_2) == 0x2C);
static_assert(offsetof(ResidentBlock, description) == 0x76);

constexpr uint8_t not_a_word_character = 0xFF;

struct CharacterTable {
    uint8_t entries[256];
};

static_assert(sizeof(CharacterTable) == 256);

constexpr std::size_t word_characters_size = 257;
constexpr int16_t resident_status_cannot_serve = -1;

// Scans paragraphs 0040h..9000h for the marker; 0 and the entry stored in
// block, or -1 with block unchanged.
int16_t find_resident(ResidentBlock& block);
// Far call with AH = code, BX = block, SI = DI = buffer; -1 on carry.
int16_t resident_call(int16_t code, ResidentBlock& block, void* buffer);
void read_resident_parameters(ResidentBlock& block);
int16_t write_resident_parameters(ResidentBlock& block);
int16_t read_character_table(ResidentBlock& block, CharacterTable& table);
int16_t resident_code_3(ResidentBlock& block, void* buffer);

void build_word_characters(const CharacterTable& table, char* text);
