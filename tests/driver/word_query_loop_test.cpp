// The word query loop on the virtual PC, with a small resident and a small
// hyphenation module of the test's own: the resident a marker and a native
// entry that serves codes 0 to 2 from chosen limits, the module a native
// routine named by the thunk in the fixture drive's module image, answering
// function 0 with chosen result bytes. The whole program runs; the tests
// read the screen.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "components/native_ids.h"
#include "contracts/module.h"
#include "contracts/resident.h"
#include "driver/driver.h"
#include "support/program_run_support.h"
#include "support/test_resident_support.h"
#include "vpc/machine.h"

namespace {

using namespace silbora;

using platform::Registers;

constexpr uint8_t key_enter_byte = 13;
constexpr uint8_t key_escape_byte = 27;
constexpr uint8_t key_ctrl_c_byte = 3;
constexpr uint8_t mark_20 = contracts::module::mark_suppressed;
constexpr uint8_t mark_22 = contracts::module::mark_hyphen;
constexpr uint8_t mark_23 = contracts::module::mark_hyphen_2;
constexpr uint16_t module_no_result = contracts::module::answer_none;
constexpr uint16_t module_result = contracts::module::answer_done;

// A word's answer from the test module: the result bytes, terminator not
// included. A word without an answer gets AX = 0.
using Answers = std::map<std::string, std::vector<uint8_t>>;

using test_support::ResidentLimits;

struct ModuleCall {
    uint16_t function;
    uint16_t word_length;
    std::string word;
};

struct Session {
    std::string drive = SILBORA_TEST_DATA "/drive";
    ResidentLimits resident{1, 0, 0};
    Answers answers;
    std::vector<uint8_t> keys;
};

struct Outcome {
    vpc::RunResult result{};
    std::vector<std::string> rows;
    int cursor_row = -1;
    int cursor_column = -1;
    std::vector<ModuleCall> calls;
    // what the resident was handed with code 1, last first
    ResidentLimits resident_holds;
    // the Ctrl-Break vector at the end is the one the program started with
    bool break_vector_restored = false;
};

std::vector<uint8_t> typed(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> word_then_enter(const std::string& word) {
    return typed(word) + std::vector<uint8_t>{key_enter_byte};
}

using test_support::row_text;

Outcome run(const Session& session) {
    vpc::Machine m;
    m.dos_files.drive_root = session.drive;
    m.dos_files.current_directory = "\\";
    Outcome out;
    m.register_native_at(
        components::hyphen_module_routine,
        [&session, &out](vpc::Machine& machine, Registers& regs, platform::FarAddress) {
            const uint16_t es = regs.es;
            const uint16_t bx = regs.bx;
            ModuleCall call{regs.cx, machine.memory.read16(es, bx), {}};
            const uint16_t word_offset = machine.memory.read16(es, static_cast<uint16_t>(bx + 2));
            const uint16_t word_segment = machine.memory.read16(es, static_cast<uint16_t>(bx + 4));
            const uint16_t result_offset = machine.memory.read16(es, static_cast<uint16_t>(bx + 6));
            const uint16_t result_segment = machine.memory.read16(es, static_cast<uint16_t>(bx + 8));
            call.word = machine.memory.read_text(word_segment, word_offset, 50);
            out.calls.push_back(call);
            regs.ax = module_result;
            if (call.function != hyphen_function_hyphenate) {
                return;
            }
            const auto found = session.answers.find(call.word);
            if (found == session.answers.end()) {
                regs.ax = module_no_result;
                return;
            }
            std::vector<uint8_t> bytes = found->second;
            bytes.push_back(0);
            machine.memory.write_block(result_segment, result_offset, bytes.data(), bytes.size());
        });
    // this resident keeps handing out its own limits whatever it is handed
    const auto resident = test_support::start_test_resident(m, session.resident, false);
    if (!vpc::load_program(m, {})) {
        ADD_FAILURE() << "the program does not load";
        return out;
    }
    m.keyboard.queue.assign(session.keys.begin(), session.keys.end());
    const platform::FarAddress break_vector = m.vector(vpc::break_interrupt);
    out.result = test_support::run_to_end(m, program_main);
    out.rows = test_support::screen_rows(m);
    const platform::FarAddress break_vector_after = m.vector(vpc::break_interrupt);
    out.break_vector_restored = break_vector_after.offset == break_vector.offset &&
                                break_vector_after.segment == break_vector.segment;
    out.resident_holds = resident->holds;
    out.cursor_row = m.video.cursor_row;
    out.cursor_column = m.video.cursor_column;
    return out;
}

ResidentLimits limits(int16_t min_word, int16_t before, int16_t after) { return {min_word, before, after}; }

// Row 12 as the loop writes it: the word from column 20, five spaces, then
// what follows.
std::string word_row(const std::string& word, const std::string& shown) {
    std::string s = std::string(20, ' ') + word + "     " + shown;
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::vector<uint8_t> bytes_of(std::initializer_list<int> values) {
    std::vector<uint8_t> v;
    for (int x : values) {
        v.push_back(static_cast<uint8_t>(x));
    }
    return v;
}

struct DisplayCase {
    const char* name;
    int16_t before;
    int16_t after;
    std::vector<uint8_t> result;
    const char* shown;
};

TEST(WordQueryLoop, MarksWithinTheResidentsLimitsAreSuppressed) {
    const std::vector<DisplayCase> cases = {
        // the first mark has only two characters before it
        {"before 3, after 2", 3, 2, bytes_of({'a', 'b', mark_22, 'c', 'd', mark_23, 'e', 'f'}), "ab~cd-ef"},
        {"no limits", 0, 0, bytes_of({'a', mark_22, 'b', mark_23, 'c'}), "a-b-c"},
        {"marks beside the limits stay", 1, 1, bytes_of({'a', mark_23, 'b', mark_22, 'c'}), "a-b-c"},
        {"word shorter than before", 6, 0, bytes_of({'a', 'b', mark_22, 'c', mark_23, 'd'}), "ab~c~d"},
        {"word shorter than after", 0, 5, bytes_of({'a', mark_22, 'b', 'c', mark_22, 'd'}), "a~bc~d"},
        // a 20 of the module's own is shown as a tilde and counts as a character
        {"module's 20 counts forward", 2, 0, bytes_of({'a', mark_20, mark_22, 'b', 'c'}), "a~-bc"},
        {"module's 20 counts backward", 0, 2, bytes_of({'a', 'b', mark_22, mark_20, 'c'}), "ab-~c"},
        // the limits are unsigned: -1 is 65535
        {"negative limit", -1, 0, bytes_of({'a', mark_22, 'b', mark_23, 'c'}), "a~b~c"},
        {"empty result", 3, 3, {}, ""},
        {"only marks", 1, 1, bytes_of({mark_22, mark_23}), "~~"},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        session.resident = limits(1, c.before, c.after);
        session.answers["abcdef"] = c.result;
        session.keys = word_then_enter("abcdef") + std::vector<uint8_t>{key_escape_byte};
        const Outcome out = run(session);
        ASSERT_EQ(out.rows.size(), 25u);
        EXPECT_EQ(out.rows[12], word_row("abcdef", c.shown));
        EXPECT_EQ(out.result.exit_code, 0);
    }
}

TEST(WordQueryLoop, LengthCheckAndModuleRefusal) {
    Session session;
    session.resident = limits(5, 2, 3);
    session.answers["abcde"] = bytes_of({'a', 'b', mark_22, 'c', 'd', 'e'});
    // too short, then exactly the minimum, then one the module cannot do
    session.keys = word_then_enter("abcd") + word_then_enter("abcde") + word_then_enter("zzzzzz") +
                   std::vector<uint8_t>{key_escape_byte};
    const Outcome out = run(session);
    EXPECT_EQ(out.rows[12], word_row("zzzzzz", "(no result)"));
    // the four-letter word never reached the module
    std::vector<std::string> hyphenated;
    for (const ModuleCall& call : out.calls) {
        if (call.function == hyphen_function_hyphenate) {
            hyphenated.push_back(call.word);
            EXPECT_EQ(call.word_length, call.word.size());
        }
    }
    EXPECT_EQ(hyphenated, (std::vector<std::string>{"abcde", "zzzzzz"}));

    session.keys = word_then_enter("abcd") + std::vector<uint8_t>{key_escape_byte};
    const Outcome short_word = run(session);
    EXPECT_EQ(short_word.rows[12], word_row("abcd", "(too short)"));
    // the prompt comes back on a blank row 10; the refused word's count is
    // what the module's last call sees
    EXPECT_EQ(short_word.rows[10], "          Word:");
    ASSERT_FALSE(short_word.calls.empty());
    EXPECT_EQ(short_word.calls.back().function, hyphen_function_finish);
    EXPECT_EQ(short_word.calls.back().word_length, 4);

    session.keys = word_then_enter("abcde") + std::vector<uint8_t>{key_escape_byte};
    // the mark right after the second character stays
    EXPECT_EQ(run(session).rows[12], word_row("abcde", "ab-cde"));

    // the minimum is unsigned: -1 refuses every word
    session.resident = limits(-1, 2, 3);
    EXPECT_EQ(run(session).rows[12], word_row("abcde", "(too short)"));
}

TEST(WordQueryLoop, EmptyWordAgainstTheMinimum) {
    Session session;
    session.resident = limits(1, 0, 0);
    session.keys = {key_enter_byte, key_escape_byte};
    Outcome out = run(session);
    EXPECT_EQ(out.rows[12], std::string(25, ' ') + "(too short)");

    // with a minimum of 0 the empty word goes to the module
    session.resident = limits(0, 0, 0);
    session.answers[""] = {};
    out = run(session);
    int empty_calls = 0;
    for (const ModuleCall& call : out.calls) {
        empty_calls +=
            call.function == hyphen_function_hyphenate && call.word.empty() && call.word_length == 0;
    }
    EXPECT_EQ(empty_calls, 1);
    EXPECT_EQ(out.rows[12], "");
}

TEST(WordQueryLoop, LongWordsWrapIntoRow13AndAreClearedWithIt) {
    const std::string long_word(49, 'w');
    Session session;
    session.resident = limits(1, 0, 0);
    std::vector<uint8_t> marked;
    for (int i = 0; i < 24; ++i) {
        marked.push_back('w');
        marked.push_back(mark_22);
    }
    marked.push_back('w');  // 49 bytes: the buffer's limit with its terminator
    session.answers[long_word] = marked;
    session.answers["ab"] = bytes_of({'a', mark_22, 'b'});

    session.keys = word_then_enter(long_word) + std::vector<uint8_t>{key_escape_byte};
    Outcome out = run(session);
    std::string shown;
    for (uint8_t byte : marked) {
        shown.push_back(byte == mark_22 ? '-' : static_cast<char>(byte));
    }
    const std::string line = std::string(20, ' ') + long_word + "     " + shown;
    EXPECT_EQ(out.rows[12], line.substr(0, 80));
    EXPECT_EQ(out.rows[13], line.substr(80));

    session.keys = word_then_enter(long_word) + word_then_enter("ab") + std::vector<uint8_t>{key_escape_byte};
    out = run(session);
    EXPECT_EQ(out.rows[12], word_row("ab", "a-b"));
    EXPECT_EQ(out.rows[13], "");
}

TEST(WordQueryLoop, EscDropsThePartialWordAndLeavesTheCursorOnRow23) {
    Session session;
    session.resident = limits(1, 0, 0);
    session.answers["abc"] = bytes_of({'a', mark_22, 'b', 'c'});
    session.keys = word_then_enter("abc") + typed("xy") + std::vector<uint8_t>{key_escape_byte};
    const Outcome out = run(session);
    EXPECT_EQ(out.result.exit_code, 0);
    EXPECT_FALSE(out.result.by_break);
    EXPECT_EQ(out.rows[12], word_row("abc", "a-bc"));
    EXPECT_EQ(out.cursor_row, 23);
    EXPECT_EQ(out.cursor_column, 0);
    for (const ModuleCall& call : out.calls) {
        EXPECT_FALSE(call.function == hyphen_function_hyphenate && call.word == "xy");
    }
}

TEST(WordQueryLoop, TheResidentAndCtrlBreakAreGivenBack) {
    Session session;
    session.resident = limits(4, 2, 3);
    session.keys = {key_escape_byte};
    Outcome out = run(session);
    EXPECT_EQ(out.result.exit_code, 0);
    EXPECT_EQ(out.resident_holds.min_before_hyphen, 2);
    EXPECT_EQ(out.resident_holds.min_after_hyphen, 3);
    EXPECT_EQ(out.resident_holds.min_word_length, 4);
    EXPECT_TRUE(out.break_vector_restored);

    // a drive without the module: the run ends before the loop, and the
    // resident still holds its own values, not the working 1 and 1
    session.drive = SILBORA_TEST_DATA "/drive_without_module";
    out = run(session);
    EXPECT_NE(out.result.exit_code, 0);
    EXPECT_EQ(out.resident_holds.min_before_hyphen, 2);
    EXPECT_EQ(out.resident_holds.min_after_hyphen, 3);
    EXPECT_TRUE(out.calls.empty());
}

TEST(WordQueryLoop, CtrlCWhileTypingIsIgnored) {
    Session session;
    session.resident = limits(1, 0, 0);
    session.answers["abcd"] = bytes_of({'a', 'b', mark_22, 'c', 'd'});
    session.keys = typed("ab") + std::vector<uint8_t>{key_ctrl_c_byte} + word_then_enter("cd") +
                   std::vector<uint8_t>{key_escape_byte};
    const Outcome out = run(session);
    EXPECT_FALSE(out.result.by_break);
    EXPECT_EQ(out.result.exit_code, 0);
    EXPECT_EQ(out.rows[12], word_row("abcd", "ab-cd"));
}

}  // namespace
