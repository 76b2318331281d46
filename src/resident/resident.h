// The resident dictionary: its parameter block, its character table, the
// memory scan that finds it and the far-call gate to it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "contracts/resident.h"

namespace silbora {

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

// The record matches the exchanged layout.
static_assert(sizeof(ResidentBlock) == contracts::resident::block_size);
static_assert(offsetof(ResidentBlock, entry_offset) == contracts::resident::block_entry_offset);
static_assert(offsetof(ResidentBlock, entry_segment) == contracts::resident::block_entry_segment);
static_assert(offsetof(ResidentBlock, min_word_length) == contracts::resident::block_min_word_length);
static_assert(offsetof(ResidentBlock, min_before_hyphen) == contracts::resident::block_min_before_hyphen);
static_assert(offsetof(ResidentBlock, min_after_hyphen) == contracts::resident::block_min_after_hyphen);
static_assert(offsetof(ResidentBlock, status) == contracts::resident::block_status);
static_assert(offsetof(ResidentBlock, option_1) == contracts::resident::block_option_1);
static_assert(offsetof(ResidentBlock, option_2) == contracts::resident::block_option_2);
static_assert(offsetof(ResidentBlock, description) == contracts::resident::block_description);
static_assert(sizeof(ResidentBlock::description) == contracts::resident::description_limit + 1);

constexpr uint8_t not_a_word_character = contracts::resident::not_a_word_character;

struct CharacterTable {
    uint8_t entries[contracts::resident::table_size];
};

static_assert(sizeof(CharacterTable) == contracts::resident::table_size);

// every code of the table and the terminator
constexpr std::size_t word_characters_size = contracts::resident::table_size + 1;
constexpr int16_t resident_status_cannot_serve = contracts::resident::status_cannot_serve;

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

}  // namespace silbora
