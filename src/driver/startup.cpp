// The program's entry: start-up, title screen and shutdown.
//
// Start: message catalogue, title screen, resident dictionary (found by its
// marker, parameters read and kept, working limits handed over, character
// table fetched), hyphenation module loaded and started, Ctrl-Break made
// harmless, then the word query loop. Stop: the kept parameters back to the
// resident, the module finished, Ctrl-Break restored, exit.
#include "console/screen.h"
#include "driver/driver.h"
#include "messages/messages.h"
#include "platform/platform.h"

namespace silbora {

namespace {

constexpr const char* module_file = contracts::module::module_path;
constexpr int16_t working_limit = 1;
constexpr int16_t exit_failure = 1;
constexpr int16_t exit_no_resident = -1;

// Writes text centred on row.
void write_centred(int16_t row, const char* text) {
    set_cursor(row, centred_column(static_cast<int16_t>(platform::string_length(text))));
    platform::print("%s", text);
}

int16_t options_message(const ResidentBlock& block) {
    if (block.option_1 == 0) {
        return block.option_2 == 0 ? msg_options_0_0 : msg_options_0_1;
    }
    return block.option_2 == 0 ? msg_options_1_0 : msg_options_1_1;
}

void paint_title_screen(DriverState& s) {
    const int16_t group = s.message_group;
    const ResidentBlock& block = s.live_block;

    // row 4: the label and the description, centred together; a
    // description without its terminator is read to the block's end only
    const char* label = get_message(group, msg_description_label);
    const std::size_t description_length =
        platform::bounded_length(block.description, sizeof block.description);
    const auto width = static_cast<int16_t>(platform::string_length(label) + description_length);
    set_cursor(row_description, centred_column(width));
    platform::print("%s", label);
    for (std::size_t i = 0; i < description_length; ++i) {
        platform::put_char(block.description[i]);
    }

    platform::copy_string(s.line, get_message(group, options_message(block)), sizeof s.line);
    write_centred(row_options, s.line);

    const char* word_label = get_message(group, msg_min_word_label);
    const char* before_label = get_message(group, msg_min_before_label);
    const char* after_label = get_message(group, msg_min_after_label);
    platform::format(s.line, sizeof s.line, "%s%d    %s%d    %s%d", word_label, block.min_word_length,
                     before_label, block.min_before_hyphen, after_label, block.min_after_hyphen);
    write_centred(row_statistics, s.line);

    write_centred(row_usage_3, get_message(group, msg_usage_3));
    write_centred(row_usage_4, get_message(group, msg_usage_4));
    write_centred(row_usage_1, get_message(group, msg_usage_1));
    write_centred(row_usage_2, get_message(group, msg_usage_2));
}

}  // namespace

int16_t centred_column(int16_t length) {
    const auto column = static_cast<int16_t>((screen_width - length) / 2);
    return column < 0 ? 0 : column;
}

int16_t break_ignorer() { return 0; }

int program_main() {
    reset_message_catalog();
    auto* state = static_cast<DriverState*>(platform::fixed_storage(sizeof(DriverState)));
    if (state == nullptr) {
        // the arena cannot even hold the driver's records
        platform::print("**ERROR NOT ENOUGH MEMORY\n");
        platform::exit_program(exit_failure);
    }
    DriverState& s = *state;

    s.message_group = load_messages(message_file, message_count);
    if (s.message_group < 0) {
        platform::print("**ERROR %d OPENING MESSAGE FILE\n", s.message_group);
        platform::exit_program(exit_failure);
    }

    clear_screen();
    write_centred(row_title, get_message(s.message_group, msg_title));

    if (find_resident(s.live_block) == -1) {
        set_cursor(row_description, 0);
        platform::print("%s", get_message(s.message_group, msg_no_resident));
        platform::exit_program(exit_no_resident);
    }
    read_resident_parameters(s.live_block);
    if (s.live_block.status == resident_status_cannot_serve) {
        platform::print("%s", get_message(s.message_group, msg_resident_cannot_serve));
        platform::exit_program(exit_failure);
    }

    paint_title_screen(s);

    platform::copy_bytes(&s.saved_block, &s.live_block, sizeof(ResidentBlock));
    s.live_block.min_before_hyphen = working_limit;
    s.live_block.min_after_hyphen = working_limit;
    write_resident_parameters(s.live_block);
    read_character_table(s.live_block, s.table);
    build_word_characters(s.table, s.word_characters);

    const uint16_t ds = platform::data_segment();
    s.request.word_address = platform::FarAddress{platform::data_offset(s.word), ds};
    s.request.result_address = platform::FarAddress{platform::data_offset(s.result), ds};

    platform::copy_string(s.module_path, module_file, sizeof s.module_path);
    const uint16_t load_error = load_hyphen_module(s.module_path);
    if (load_error != 0) {
        // nothing usable stands at the module's entry: never call it
        set_cursor(row_end, 0);
        platform::print("**ERROR %u LOADING HYPHENATION MODULE\n", static_cast<unsigned>(load_error));
        write_resident_parameters(s.saved_block);
        platform::exit_program(exit_failure);
    }
    hyphen_call(hyphen_function_start, s.request);
    hyphen_call(hyphen_function_restart, s.request);

    platform::install_break_routine(break_ignorer);
    s.loop_result = word_query_loop(s);

    write_resident_parameters(s.saved_block);
    hyphen_call(hyphen_function_finish, s.request);
    platform::remove_break_routine();
    platform::exit_program(s.loop_result);
}

}  // namespace silbora
