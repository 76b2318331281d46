// Resident dictionary link. (Being written.)
#include "resident/resident.h"

int16_t find_resident(ResidentBlock&) { return -1; }
int16_t resident_call(int16_t, ResidentBlock&, void*) { return -1; }
void read_resident_parameters(ResidentBlock&) {}
int16_t write_resident_parameters(ResidentBlock&) { return -1; }
int16_t read_character_table(ResidentBlock&, CharacterTable&) { return -1; }
int16_t resident_code_3(ResidentBlock&, void*) { return -1; }
void build_word_characters(const CharacterTable&, char* text) { text[0] = '\0'; }
