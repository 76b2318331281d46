// The word query loop: prompts for a word on row 10, lets the user edit it,
// shows it on row 12, has the hyphenation module mark it (function 0), turns
// the marks too near either end into suppressed points and shows the result,
// until Esc. It works on the driver's state, which program_main hands it.
//
// Screen: INT 10h through clear_window and set_cursor; keys through
// edit_line (INT 21h 08h, 06h); texts through standard output.
#include "console/line_editor.h"
#include "console/screen.h"
#include "driver/driver.h"
#include "messages/messages.h"
#include "platform/platform.h"

namespace silbora {

namespace {

constexpr int16_t last_column = screen_width - 1;
constexpr int16_t no_start_at_end = 0;
constexpr int16_t loop_done = 0;
constexpr char chosen_terminators[] = {static_cast<char>(key_escape), static_cast<char>(key_enter), '\0'};

// Whether print may take text as its own format: without a '%' it writes
// the same bytes in the same one write as print("%s", text), with less work.
constexpr bool plain_text(const char* text) {
    for (; *text != '\0'; ++text) {
        if (*text == '%') {
            return false;
        }
    }
    return true;
}

// The module's mark bytes lie in [mark_suppressed, mark_hyphen_2]: one test
// passes over a letter.
static_assert(mark_suppressed < mark_hyphen && mark_hyphen < mark_hyphen_2);

bool may_be_mark(char byte) {
    return static_cast<uint8_t>(static_cast<uint8_t>(byte) - mark_suppressed) <=
           mark_hyphen_2 - mark_suppressed;
}

bool is_hyphen_mark(char byte) {
    const auto b = static_cast<uint8_t>(byte);
    return b == mark_hyphen || b == mark_hyphen_2;
}

// Suppresses the marks among the first before characters (forward) and the
// last after characters (backward) of the result's first length bytes.
void suppress_marks(char* result, uint16_t length, uint16_t before, uint16_t after) {
    uint16_t count = 0;
    for (uint16_t i = 0; count < before && i < length; ++i) {
        if (is_hyphen_mark(result[i])) {
            result[i] = static_cast<char>(mark_suppressed);
        } else {
            ++count;
        }
    }
    count = 0;
    for (uint16_t i = length; count < after && i > 0; --i) {
        char& byte = result[i - 1];
        if (is_hyphen_mark(byte)) {
            byte = static_cast<char>(mark_suppressed);
        } else {
            ++count;
        }
    }
}

void show_result(const char* result, uint16_t length) {
    for (uint16_t i = 0; i < length; ++i) {
        const char byte = result[i];
        char shown = byte;
        if (may_be_mark(byte)) {
            if (is_hyphen_mark(byte)) {
                shown = shown_hyphen;
            } else if (static_cast<uint8_t>(byte) == mark_suppressed) {
                shown = shown_suppressed;
            }
        }
        platform::put_char(shown);
    }
}

}  // namespace

int16_t word_query_loop(DriverState& s) {
    // the prompt's text is the same every time (a loaded message is kept,
    // the fallback line never holds a '%')
    const char* const first_prompt = get_message(s.message_group, msg_prompt);
    const auto word_column = static_cast<int16_t>(column_prompt + platform::string_length(first_prompt));
    const bool prompt_plain = plain_text(first_prompt);
    // the word characters stay as start-up built them
    KeySet word_keys;
    make_key_set(s.word_characters, word_keys);

    for (;;) {
        clear_window(row_prompt, 0, row_prompt, last_column);
        set_cursor(row_prompt, column_prompt);
        const char* const prompt = get_message(s.message_group, msg_prompt);
        if (prompt_plain) {
            platform::print(prompt);
        } else {
            platform::print("%s", prompt);
        }
        platform::fill_bytes(s.word, 0, sizeof s.word);

        int16_t edited_length = 0;
        const int16_t key = edit_line(s.word, word_buffer_size, row_prompt, word_column, word_keys,
                                      chosen_terminators, no_start_at_end, edited_length);
        if (key == key_escape) {
            set_cursor(row_end, 0);
            return loop_done;
        }

        // a long word and its result run on into row 13: blank both rows
        clear_window(row_word, 0, row_word_overflow, last_column);
        set_cursor(row_word, column_word);
        // the editor's buffer is the whole word field
        static_assert(word_buffer_size == sizeof(DriverState::word));
        const auto word_length = static_cast<uint16_t>(edited_length);
        for (uint16_t i = 0; i < word_length; ++i) {
            platform::put_char(s.word[i]);
        }
        static_assert(plain_text(word_gap));
        platform::print(word_gap);

        s.request.word_length = word_length;
        if (word_length < static_cast<uint16_t>(s.live_block.min_word_length)) {
            platform::print("%s", get_message(s.message_group, msg_word_too_short));
            continue;
        }
        if (hyphen_call(hyphen_function_hyphenate, s.request) == 0) {
            platform::print("%s", get_message(s.message_group, msg_no_result));
            continue;
        }

        const uint16_t result_length =
            static_cast<uint16_t>(platform::bounded_length(s.result, sizeof s.result));
        suppress_marks(s.result, result_length, static_cast<uint16_t>(s.saved_block.min_before_hyphen),
                       static_cast<uint16_t>(s.saved_block.min_after_hyphen));
        show_result(s.result, result_length);
    }
}

}  // namespace silbora
