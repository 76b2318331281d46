// The shipped message file and the program's entry: the file holds exactly
// 31 messages that fit their places on the screen; without a message file
// the program writes only the error line and ends with code 1.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "support/catalogue_machine_support.h"
#include "support/program_run_support.h"
#include "vpc/video_bios.h"

namespace {

using namespace silbora;

using catalogue_test::CatalogueMachine;
using catalogue_test::MachineSetup;

const std::string shipped_drive = SILBORA_DATA "/drive";
constexpr int16_t shipped_count = 31;
constexpr std::size_t most_prompt = 20;
constexpr std::size_t row_width = 80;
// The longest line the loader keeps whole when lines end in CR LF; at 127 the message comes back
// empty.
constexpr std::size_t most_units_crlf = 126;
constexpr std::size_t result_gap = 5;

using test_support::row_text;

// Reads the bytes without the loader, which would hide faults of form: it accepts other line ends,
// passes over blank lines and turns a line that is too long into an empty message.
TEST(ShippedFile, RawFormat) {
    std::ifstream in(shipped_drive + "/SILBORA.MSG", std::ios::binary);
    ASSERT_TRUE(in.is_open());
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], '8') << "the header selects 8-bit mode";
    // The loader takes Ctrl-Z as the end of the data, so one inside the file would cut off the
    // messages after it.
    EXPECT_EQ(bytes.find('\x1a'), std::string::npos);
    std::size_t lines = 0;
    std::size_t start = 0;
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", start)) {
        const std::string line = bytes.substr(start, at - start);
        // The search stops only at the full pair, so a CR or LF standing alone is still inside the
        // line and shows up here.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a lone line end in line " << lines;
        EXPECT_LE(line.size(), most_units_crlf) << "line " << lines;
        // A blank line takes no message number, so it would leave the count below wrong.
        EXPECT_FALSE(line.empty()) << "blank line " << lines;
        ++lines;
        start = at + 2;
    }
    // start is past the last CR LF; it equals the size only if nothing follows that pair.
    EXPECT_EQ(start, bytes.size()) << "the last line has no CR LF";
    EXPECT_EQ(lines, 1u + shipped_count);
}

TEST(ShippedFile, ThirtyOneMessagesThatFitTheirPlaces) {
    {
        // Asking for one message more must fail with -1, and the load of 31 below must succeed:
        // together they prove the exact count. The block ends this machine before the next one is
        // set up.
        CatalogueMachine m(MachineSetup{shipped_drive});
        EXPECT_EQ(load_messages("silbora.msg", shipped_count + 1), -1) << "more than 31 messages";
    }
    CatalogueMachine m(MachineSetup{shipped_drive});
    const int16_t group = load_messages("silbora.msg", shipped_count);
    ASSERT_EQ(group, 0);
    auto length = [group](int16_t number) { return std::strlen(get_message(group, number)); };
    for (int16_t k = 0; k < shipped_count; ++k) {
        EXPECT_GT(length(k), 0u) << "message " << k;
        // The loader resolves escapes, so a caret left here would be one the visitor sees.
        EXPECT_EQ(std::string(get_message(group, k)).find('^'), std::string::npos) << "message " << k;
    }
    EXPECT_LE(length(msg_prompt), most_prompt);
    for (int16_t centred : {msg_title, msg_usage_1, msg_usage_2, msg_usage_3, msg_usage_4, msg_options_0_0,
                            msg_options_0_1, msg_options_1_0, msg_options_1_1}) {
        EXPECT_LE(length(centred), row_width) << "message " << centred;
    }
    // Strictly less, unlike the centred lines: at least one cell of the row stays free.
    EXPECT_LT(length(msg_no_resident), row_width);
    // the statistics line with two-digit limits, and room for a description
    EXPECT_LE(length(msg_min_word_label) + length(msg_min_before_label) + length(msg_min_after_label) + 8 + 6,
              row_width);
    EXPECT_LE(length(msg_description_label), row_width / 4);
    // the results follow the word at its column, after five spaces
    EXPECT_LE(length(msg_no_result), row_width - column_word - result_gap);
    EXPECT_LE(length(msg_word_too_short), row_width - column_word - result_gap);
    // the lines that explain the marks name them
    EXPECT_EQ(get_message(group, msg_usage_1)[0], '-');
    EXPECT_EQ(get_message(group, msg_usage_2)[0], '~');
}

// How the program ended, and the text of each screen row after it, top row first.
struct EntryRun {
    vpc::RunResult result{};
    std::vector<std::string> rows;
};

// Runs the whole program on a fresh machine with the given directory as its drive. The word on row
// 20 is put there first, so that a test can tell whether the program cleared the screen.
EntryRun run_entry(const std::string& drive) {
    vpc::Machine m;
    std::string error;
    EXPECT_TRUE(vpc::mount_drive(m, drive, error)) << error;
    EXPECT_TRUE(vpc::load_program(m, {}));
    // something on the screen from before the program
    const std::string before = "before";
    for (std::size_t i = 0; i < before.size(); ++i) {
        // A cell of text memory is two bytes with the character first, hence the doubled offset:
        // with 80 columns row 20 begins at 20 * 80 * 2 = 3200. The attribute bytes are left as
        // they are.
        m.memory.write8(vpc::text_segment,
                        static_cast<uint16_t>((std::size_t{20} * vpc::screen_columns + i) * 2),
                        static_cast<uint8_t>(before[i]));
    }
    EntryRun run;
    run.result = vpc::run_program(m, program_main);
    for (int row = 0; row < vpc::screen_rows; ++row) {
        run.rows.push_back(row_text(m, row));
    }
    return run;
}

TEST(Entry, NoMessageFileGivesTheErrorLineAndCodeOne) {
    const EntryRun run = run_entry(SILBORA_TEST_DATA "/search/EMPTY");
    EXPECT_EQ(run.result.exit_code, 1);
    EXPECT_FALSE(run.result.by_break);
    // The -2 is the loader's code for a file it cannot find, passed on into the line.
    EXPECT_EQ(run.rows[0], "**ERROR -2 OPENING MESSAGE FILE");
    EXPECT_EQ(run.rows[20], "before") << "the screen was cleared";
    for (int row = 1; row < vpc::screen_rows; ++row) {
        if (row != 20) {
            EXPECT_EQ(run.rows[row], "") << "row " << row;
        }
    }
}

TEST(Entry, ShippedFileLoadsAndTheTitleIsCentred) {
    // no resident dictionary on this machine: the run stops after the title
    const EntryRun run = run_entry(shipped_drive);
    EXPECT_EQ(run.result.exit_code, 255);
    EXPECT_EQ(run.rows[20], "") << "the screen was not cleared";
    const std::size_t lead = run.rows[2].find_first_not_of(' ');
    // A blank row would give npos, and the subtraction below would then wrap round.
    ASSERT_NE(lead, std::string::npos);
    const std::size_t title = run.rows[2].size() - lead;
    // The division rounds down, so an odd remainder puts the spare blank on the right: a title of
    // 21 characters starts after (80 - 21) / 2 = 29 blanks.
    EXPECT_EQ(lead, (row_width - title) / 2);
    // rfind from position 0 matches only at the start of the row, so the message must begin in the
    // first column.
    EXPECT_EQ(run.rows[4].rfind("No resident dictionary", 0), 0u);
}

}  // namespace
