// The title screen, painted by the whole program on the virtual PC with the
// resident dictionary stand-in and a test module that answers every call
// with 1. The user presses Esc at once; each test compares the whole screen
// with the one it expects.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "components/native_ids.h"
#include "driver/driver.h"
#include "support/on_system_support.h"
#include "support/program_run_support.h"

namespace {

using namespace silbora;

using namespace resident_test;
using components::ResidentSettings;
using platform::Registers;

constexpr uint8_t key_escape_byte = 27;
constexpr uint16_t module_answer = 1;

// The fixture's messages that the title screen shows.
const std::string title = "TITLE LINE";
const std::string cannot_serve = "Resident cannot serve";
const std::string no_resident = "No resident dictionary found";
const std::string prompt = "Word: ";
const std::string label = "Dictionary: ";
const std::vector<std::string> option_lines = {"Options 0 0", "Options 0 1", "Options 1 0", "Options 1 1"};

// Everything is copied out of the machine, which is gone when run returns. The holdings stay empty
// when no resident was started.
struct Outcome {
    vpc::RunResult result{};
    std::vector<std::string> rows;
    int cursor_row = -1;
    int cursor_column = -1;
    std::vector<std::string> trace;
    std::string holdings;
};

using test_support::row_text;

Outcome run(const std::optional<ResidentSettings>& resident) {
    vpc::Machine m;
    m.dos_files.drive_root = SILBORA_TEST_DATA "/drive";
    m.dos_files.current_directory = "\\";
    Outcome out;
    m.trace = [&out](const std::string& line) { out.trace.push_back(line); };
    m.register_native_at(
        components::hyphen_module_routine,
        [](vpc::Machine&, Registers& regs, platform::FarAddress) { regs.ax = module_answer; });
    std::shared_ptr<const components::RunningResident> running;
    if (resident) {
        std::string error;
        running = components::start_resident(m, *resident, error);
        EXPECT_NE(running, nullptr) << error;
    }
    EXPECT_TRUE(vpc::load_program(m, {}));
    // assign takes a count and a value, so the queue holds exactly one byte, 27.
    m.keyboard.queue.assign(1, key_escape_byte);
    out.result = test_support::run_to_end(m, program_main);
    out.rows = test_support::screen_rows(m);
    out.cursor_row = m.video.cursor_row;
    out.cursor_column = m.video.cursor_column;
    out.holdings = running != nullptr ? components::resident_holdings(*running) : "";
    return out;
}

using Screen = std::vector<std::string>;

// Rows start as empty strings, not as 80 blanks. put lengthens a row when its text needs it, and
// expect_screen drops the blanks at the end.
Screen blank_screen() { return Screen(vpc::screen_rows); }

// Writes text over row from column.
void put(Screen& screen, int row, int column, const std::string& text) {
    std::string& r = screen[static_cast<std::size_t>(row)];
    const auto from = static_cast<std::size_t>(column);
    // A short row is first filled with blanks up to the end of the text, so the replace stays
    // inside the string: the prompt at column 10 makes a row of 16. What stands to the right of
    // the text is kept, which lets "dd" go in front of a centred line.
    if (r.size() < from + text.size()) {
        r.resize(from + text.size(), ' ');
    }
    r.replace(from, text.size(), text);
}

// An odd blank goes to the right: the default statistics line has 33 characters, so it gets 23
// blanks before it and 24 after. Text of 82 characters would give -1, which is no column, so the
// test of the wide row builds that row by hand.
int centred(const std::string& text) { return (80 - static_cast<int>(text.size())) / 2; }

void put_centred(Screen& screen, int row, const std::string& text) { put(screen, row, centred(text), text); }

// The screen after Esc: the title screen and the word loop's prompt row.
Screen title_screen(const std::string& description, const std::string& options,
                    const std::string& statistics) {
    Screen s = blank_screen();
    put_centred(s, 2, title);
    // Label and description are centred as one text, so the blank that ends the label counts in
    // the width.
    put_centred(s, 4, label + description);
    put_centred(s, 5, options);
    put_centred(s, 7, statistics);
    put_centred(s, 14, "Row fourteen");
    put_centred(s, 15, "Row fifteen");
    put_centred(s, 19, "Row nineteen");
    put_centred(s, 21, "Row twenty-one");
    put(s, 10, 10, prompt);
    return s;
}

std::string statistics(int min_word, int before, int after) {
    return "Min word " + std::to_string(min_word) + "    Before " + std::to_string(before) + "    After " +
           std::to_string(after);
}

void expect_screen(const Outcome& out, const Screen& expected) {
    ASSERT_EQ(out.rows.size(), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row) {
        std::string text = expected[row];
        // For a row without text find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole row is erased.
        text.erase(text.find_last_not_of(' ') + 1);
        EXPECT_EQ(out.rows[row], text) << "row " << row;
    }
}

TEST(TitleScreen, DefaultsAndTheEnd) {
    const Outcome out = run(settings_from({{"description", "Test dictionary"}}));
    EXPECT_EQ(out.result.exit_code, 0);
    const Screen expected = title_screen("Test dictionary", "Options 0 0", statistics(5, 2, 3));
    // ten characters start at column 35, 27 at column 26
    EXPECT_EQ(expected[2], std::string(35, ' ') + title);
    EXPECT_EQ(expected[4], std::string(26, ' ') + "Dictionary: Test dictionary");
    expect_screen(out, expected);
    EXPECT_EQ(out.cursor_row, 23);
    EXPECT_EQ(out.cursor_column, 0);
    // the working limits during the run, the resident's own again after it
    const std::vector<std::string> limits = {"resident 1 min_before_hyphen=1 min_after_hyphen=1",
                                             "resident 1 min_before_hyphen=2 min_after_hyphen=3"};
    std::vector<std::string> handed;
    for (const std::string& line : out.trace) {
        if (line.rfind("resident 1 ", 0) == 0) {
            handed.push_back(line);
        }
    }
    EXPECT_EQ(handed, limits);
    EXPECT_EQ(out.holdings, "resident holds min_word_length=5 min_before_hyphen=2 min_after_hyphen=3");
}

TEST(TitleScreen, ResidentFieldsOnTheScreen) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> fields;
        std::string description;
        std::string options;
        std::string statistics;
    };
    // The screen shows each option as 0 or 1, not as its value: 5, -1 and 0x8000 all appear as 1.
    // A status of -1 stops the program in a test further down, while -2 and 1 must give the normal
    // screen.
    const std::vector<Case> cases = {
        {"option_2 alone", {{"option_2", "5"}}, "D", "Options 0 1", statistics(5, 2, 3)},
        {"option_1 alone", {{"option_1", "-1"}}, "D", "Options 1 0", statistics(5, 2, 3)},
        {"both switches",
         {{"option_1", "1"}, {"option_2", "0x8000"}},
         "D",
         "Options 1 1",
         statistics(5, 2, 3)},
        {"status other than -1", {{"status", "-2"}}, "D", "Options 0 0", statistics(5, 2, 3)},
        {"status 1", {{"status", "1"}}, "D", "Options 0 0", statistics(5, 2, 3)},
        {"negative limits",
         {{"min_word_length", "-1"}, {"min_before_hyphen", "-32768"}, {"min_after_hyphen", "0"}},
         "D",
         "Options 0 0",
         statistics(-1, -32768, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fields = c.fields;
        fields.emplace_back("description", c.description);
        const Outcome out = run(settings_from(fields));
        EXPECT_EQ(out.result.exit_code, 0);
        expect_screen(out, title_screen(c.description, c.options, c.statistics));
    }
}

TEST(TitleScreen, EmptyDescriptionCentresTheLabelAlone) {
    const Outcome out = run(settings_from({{"description", ""}}));
    EXPECT_EQ(out.result.exit_code, 0);
    const Screen expected = title_screen("", "Options 0 0", statistics(5, 2, 3));
    // The label is 12 characters long with its closing blank, and (80 - 12) / 2 is 34.
    EXPECT_EQ(expected[4], std::string(34, ' ') + "Dictionary: ");
    expect_screen(out, expected);
}

TEST(TitleScreen, RowWiderThanTheScreenStartsAtColumnZero) {
    // label and description take 82 columns: the last two run on to row 5
    const std::string description(70, 'd');
    const Outcome out = run(settings_from({{"description", description}}));
    EXPECT_EQ(out.result.exit_code, 0);
    // Built with an empty description, because the full one has no valid centre. Row 4 then gets
    // the 12 characters of the label and 68 letters, 80 in all. The two letters left over land in
    // columns 0 and 1 of row 5, in front of the options at column 34.
    Screen expected = title_screen("", "Options 0 0", statistics(5, 2, 3));
    expected[4] = label + std::string(68, 'd');
    put(expected, 5, 0, "dd");
    expect_screen(out, expected);
}

TEST(TitleScreen, ResidentThatCannotServe) {
    const Outcome out = run(settings_from({{"status", "-1"}}));
    EXPECT_EQ(out.result.exit_code, 1);
    // The title starts at column 35 and has ten characters, so the message begins at column 45
    // with no gap, and no other row is painted.
    Screen expected = blank_screen();
    // message 0 goes where the title left the cursor
    put(expected, 2, centred(title), title + cannot_serve);
    expect_screen(out, expected);
    // nothing was handed to the resident
    for (const std::string& line : out.trace) {
        EXPECT_NE(line.rfind("resident 1", 0), 0u) << line;
    }
    // These are the resident's defaults: the program ends before it hands over its working limits,
    // so there is nothing to restore.
    EXPECT_EQ(out.holdings, "resident holds min_word_length=5 min_before_hyphen=2 min_after_hyphen=3");
}

TEST(TitleScreen, NoResident) {
    const Outcome out = run(std::nullopt);
    // Exit code 255 sets a missing resident apart from one that cannot serve, which ends the
    // program with 1.
    EXPECT_EQ(out.result.exit_code, 255);
    Screen expected = blank_screen();
    put_centred(expected, 2, title);
    // Unlike the title, this message is not centred but starts at column 0.
    put(expected, 4, 0, no_resident);
    expect_screen(out, expected);
}

}  // namespace
