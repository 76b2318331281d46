// The program driver: the start-up and shutdown sequence, the title screen
// and the word query loop, with the driver's fixed storage.
#pragma once

#include <cstdint>

#include "hyphen/hyphen.h"
#include "resident/resident.h"

namespace silbora {

// The message file, found along the search path (open_on_path).
inline constexpr const char* message_file = "silbora.msg";
constexpr int16_t message_count = 31;
constexpr int16_t word_buffer_size = contracts::module::buffer_size;
constexpr int16_t result_buffer_size = contracts::module::buffer_size;
constexpr int16_t line_buffer_size = 256;

// Message numbers.
constexpr int16_t msg_resident_cannot_serve = 0;
constexpr int16_t msg_no_resident = 1;
constexpr int16_t msg_title = 10;
constexpr int16_t msg_prompt = 11;
constexpr int16_t msg_description_label = 12;
constexpr int16_t msg_min_word_label = 13;
constexpr int16_t msg_min_before_label = 14;
constexpr int16_t msg_min_after_label = 15;
constexpr int16_t msg_usage_3 = 16;
constexpr int16_t msg_usage_4 = 17;
constexpr int16_t msg_usage_1 = 18;
constexpr int16_t msg_usage_2 = 19;
constexpr int16_t msg_no_result = 25;
constexpr int16_t msg_word_too_short = 26;
constexpr int16_t msg_options_0_1 = 27;
constexpr int16_t msg_options_1_0 = 28;
constexpr int16_t msg_options_0_0 = 29;
constexpr int16_t msg_options_1_1 = 30;

// Screen rows.
constexpr int16_t row_title = 2;
constexpr int16_t row_description = 4;
constexpr int16_t row_options = 5;
constexpr int16_t row_statistics = 7;
constexpr int16_t row_usage_1 = 14;
constexpr int16_t row_usage_2 = 15;
constexpr int16_t row_usage_3 = 19;
constexpr int16_t row_usage_4 = 21;
constexpr int16_t row_prompt = 10;
constexpr int16_t row_word = 12;
constexpr int16_t row_word_overflow = 13;
constexpr int16_t row_end = 23;
constexpr int16_t column_prompt = 10;
constexpr int16_t column_word = 20;
constexpr int16_t screen_width = 80;

// What the word loop shows for a confirmed word: the word at row_word,
// column_word (running on into row_word_overflow), word_gap, then the
// result with shown_hyphen at each usable point and shown_suppressed at
// each point too near an end, or a message.
constexpr const char* word_gap = "     ";
constexpr char shown_hyphen = '-';
constexpr char shown_suppressed = '~';

// Result bytes of the hyphenation module.
constexpr uint8_t mark_suppressed = contracts::module::mark_suppressed;
constexpr uint8_t mark_hyphen = contracts::module::mark_hyphen;
constexpr uint8_t mark_hyphen_2 = contracts::module::mark_hyphen_2;

// Everything the driver owns. It lies in the data segment, where the
// resident and the module reach it by segment:offset; zero at entry.
struct DriverState {
    ResidentBlock live_block;
    ResidentBlock saved_block;
    CharacterTable table;
    HyphenRequest request;
    int16_t message_group;
    int16_t loop_result;
    char line[line_buffer_size];
    char word_characters[word_characters_size];
    char word[word_buffer_size];
    char result[result_buffer_size];
    char module_path[32];
};

// The program's entry: runs the whole sequence; never returns.
int program_main();

// The first column of a centred text of length characters (0 when wider
// than the row).
int16_t centred_column(int16_t length);

// The word query loop over the driver's state; returns 0 once Esc ends it.
int16_t word_query_loop(DriverState& s);
int16_t break_ignorer();

}  // namespace silbora
