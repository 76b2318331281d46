// The message catalogue on the virtual PC: the loader over small fixture
// files (mode byte, line ends, escapes, long and blank lines, control
// bytes, Ctrl-Z, short files), failures that give back what they took,
// the group limit, and the lookup with its fallback line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "messages/message_reader.h"
#include "platform/platform.h"
#include "support/catalogue_machine_support.h"

namespace {

using namespace silbora;

using catalogue_test::CatalogueMachine;
using catalogue_test::largest_block;
using catalogue_test::MachineSetup;

const std::string loader_drive = SILBORA_TEST_DATA "/loader";

struct LoaderCase {
    const char* file;
    int16_t count;
    int16_t result;  // 0 for success (the first group), else the failure code
    std::vector<std::string> texts;
};

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

const std::vector<LoaderCase> loader_cases = {
    // mode byte: "8" (top bit ignored) keeps bytes 128-255; anything else
    // clears the top bit, so 0x82 drops, 0xE9 reads as "i", 0x8D ends a line
    {"MODE8.MSG",
     2,
     0,
     {"caf\x82 \xe9t\xe9",
      "A\x8d"
      "B"}},
    {"MODE8TOP.MSG",
     2,
     0,
     {"caf\x82 \xe9t\xe9",
      "A\x8d"
      "B"}},
    {"MODE7.MSG", 3, 0, {"caf iti", "A", "B"}},
    {"MODEX.MSG", 3, 0, {"caf iti", "A", "B"}},
    // line ends: LF, CR alone (the last line without one), mixed
    {"LF.MSG", 2, 0, {"A", "B"}},
    {"CR.MSG", 2, 0, {"A", "B"}},
    {"MIXED.MSG", 3, 0, {"A", "B", "C"}},
    // ^^, hex pairs in either case, a non-digit as 0, ^00 ending the
    // visible text, and a caret before a line end taking LF as a digit
    {"ESCAPES.MSG",
     4,
     0,
     {"^xAJJ\xff\x01", "ab",
      "ab\x04"
      "1",
      "next"}},
    // 7-bit: 0xDE reads as a caret when it starts an escape, but as a
    // digit it is no doubled caret
    {"CARET7.MSG",
     2,
     0,
     {"x^41",
      "x\x04"
      "1"}},
    {"ESCEND1.MSG", 1, -1, {}},
    {"ESCEND0.MSG", 1, -1, {}},
    // with CR LF the LF left over takes a step: 126 whole, 127 empty
    {"LONG126.MSG", 2, 0, {repeat('a', 126), "next"}},
    {"LONG127.MSG", 2, 0, {"", "next"}},
    // LF only: 127 whole; 128 empty; after a blank LF step 127 c's fill the
    // steps, so the rest of that line becomes the next message
    {"LFLONG.MSG", 5, 0, {repeat('a', 127), "", "", "cxy", "next"}},
    // blank lines take no number but count against the next line's steps
    {"BLANKS.MSG", 2, 0, {"A", "B"}},
    {"BLANKLIM.MSG", 2, 0, {"", "next"}},
    // control bytes drop; a line of them alone still takes a number
    {"CONTROL.MSG", 2, 0, {"", "ABC"}},
    // Ctrl-Z ends the data as stored; 0x9A in 7-bit mode is only dropped
    {"CTRLZ.MSG", 2, 0, {"A", "B"}},
    {"CTRLZ.MSG", 3, -1, {}},
    {"CTRLZ7.MSG", 1, 0, {"AB"}},
    {"NOEND.MSG", 2, 0, {"A", "B"}},
    {"NOEND.MSG", 3, -1, {}},
    {"EMPTY.MSG", 1, -1, {}},
    {"HEADER.MSG", 1, -1, {}},
    // the header's end is looked for after its first byte: a first line
    // that is empty swallows the next
    {"FIRSTLF.MSG", 1, 0, {"B"}},
    {"FIRSTLF.MSG", 2, -1, {}},
    // a 0 byte or a line end with its top bit set ends the header too
    {"HEADNUL.MSG", 2, 0, {"A", "B"}},
    {"HEADTOP.MSG", 1, 0, {"A"}},
    // more lines than asked for
    {"TWO.MSG", 1, 0, {"one"}},
    {"NOSUCH.MSG", 1, -2, {}},
    // a count of 0 or less fails before the file is looked for
    {"TWO.MSG", 0, -1, {}},
    {"TWO.MSG", -5, -1, {}},
};

TEST(Loader, FixtureFiles) {
    for (const LoaderCase& c : loader_cases) {
        SCOPED_TRACE(std::string(c.file) + " count " + std::to_string(c.count));
        CatalogueMachine m(MachineSetup{loader_drive});
        const std::size_t free_before = largest_block();
        const int16_t group = load_messages(c.file, c.count);
        ASSERT_EQ(group, c.result);
        EXPECT_EQ(m.open_files(), 0u) << "the file was left open";
        if (group < 0) {
            EXPECT_EQ(largest_block(), free_before) << "a failed load kept memory";
            EXPECT_EQ(m.opens.size(), c.count > 0 ? 1u : 0u);
            continue;
        }
        for (std::size_t k = 0; k < c.texts.size(); ++k) {
            EXPECT_EQ(get_message(group, static_cast<int16_t>(k)), c.texts[k]) << "message " << k;
        }
        EXPECT_STREQ(get_message(group, c.count),
                     ("UNDEFINED MESSAGE, group = 0   message = " + std::to_string(c.count) + "\n").c_str());
    }
}

TEST(Loader, EveryShortageOfMemoryFailsCleanly) {
    // From no free heap up to enough: each load fails with -3 and gives
    // everything back, until one succeeds. Passes the table, the block
    // buffer and each text.
    std::vector<int16_t> results;
    for (std::size_t spare = 0;; spare += 4) {
        ASSERT_LT(spare, 4096u);
        CatalogueMachine m(MachineSetup{loader_drive});
        void* hog = platform::heap_allocate(largest_block() - spare);
        ASSERT_NE(hog, nullptr);
        const std::size_t free_before = largest_block();
        const int16_t group = load_messages("MIXED.MSG", 3);
        EXPECT_EQ(m.open_files(), 0u);
        if (group >= 0) {
            EXPECT_EQ(group, 0);
            EXPECT_STREQ(get_message(0, 2), "C");
            break;
        }
        ASSERT_EQ(group, -3) << "with " << spare << " bytes spare";
        EXPECT_EQ(largest_block(), free_before);
        results.push_back(group);
    }
    EXPECT_GT(results.size(), 10u);
}

TEST(Loader, SixteenGroupsThenMinusFourAndFailuresReuseTheSlot) {
    CatalogueMachine m(MachineSetup{loader_drive});
    ASSERT_EQ(load_messages("TWO.MSG", 2), 0);
    ASSERT_EQ(load_messages("NOEND.MSG", 3), -1);
    ASSERT_EQ(load_messages("NOSUCH.MSG", 1), -2);
    // the failed loads took no group number
    ASSERT_EQ(load_messages("LF.MSG", 2), 1);
    EXPECT_STREQ(get_message(1, 1), "B");
    EXPECT_STREQ(get_message(0, 1), "two");
    for (int16_t g = 2; g < 16; ++g) {
        ASSERT_EQ(load_messages("TWO.MSG", 1), g);
    }
    m.opens.clear();
    EXPECT_EQ(load_messages("TWO.MSG", 1), -4);
    EXPECT_TRUE(m.opens.empty()) << "the seventeenth load opened the file";
    EXPECT_STREQ(get_message(15, 0), "one");
}

TEST(Lookup, FallbackLineForWhatIsNotLoaded) {
    CatalogueMachine m(MachineSetup{loader_drive});
    ASSERT_EQ(load_messages("TWO.MSG", 2), 0);
    EXPECT_STREQ(get_message(0, -1), "UNDEFINED MESSAGE, group = 0   message = -1\n");
    EXPECT_STREQ(get_message(1, 0), "UNDEFINED MESSAGE, group = 1   message = 0\n");
    EXPECT_STREQ(get_message(-1, 0), "UNDEFINED MESSAGE, group = -1   message = 0\n");
    const char* widest = get_message(-32768, -32768);
    EXPECT_STREQ(widest, "UNDEFINED MESSAGE, group = -32768   message = -32768\n");
    EXPECT_EQ(std::strlen(widest) + 1, 54u);

    // one buffer, rewritten by every call, successful ones too
    const char* first = get_message(0, 7);
    const char* second = get_message(0, 8);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "UNDEFINED MESSAGE, group = 0   message = 8\n");
    EXPECT_STREQ(get_message(0, 1), "two");
    EXPECT_STREQ(first, "UNDEFINED MESSAGE, group = 0   message = 1\n");
}

// The line is the buffer a PC program could read: each request leaves in it
// the bytes the run-time's formatter would leave, those past the terminator
// (from a longer line before) included.
TEST(Lookup, FallbackBufferHoldsTheFormattersBytes) {
    CatalogueMachine m(MachineSetup{loader_drive});
    ASSERT_EQ(load_messages("TWO.MSG", 2), 0);
    constexpr std::size_t widest_line = 54;
    char formatted[60] = {};
    const char* const line = get_message(2, 0);  // the one buffer every request rewrites
    // a loaded message's request writes the line too
    const int16_t requests[][2] = {{-32768, -32768}, {1, 0},      {0, 1}, {5, -1},
                                   {-1, 12345},      {16, 32767}, {0, 9}};
    for (const auto& r : requests) {
        get_message(r[0], r[1]);
        platform::format(formatted, sizeof formatted, "UNDEFINED MESSAGE, group = %d   message = %d\n", r[0],
                         r[1]);
        EXPECT_EQ(std::string(line, widest_line), std::string(formatted, widest_line))
            << "group " << r[0] << " message " << r[1];
    }
}

TEST(Lookup, EmptyCatalogueAnswersEveryRequest) {
    CatalogueMachine m(MachineSetup{loader_drive});
    EXPECT_STREQ(get_message(0, 0), "UNDEFINED MESSAGE, group = 0   message = 0\n");
}

TEST(HexPair, DigitsOfEitherCaseTopBitIgnoredOthersZero) {
    struct Case {
        int16_t first, second;
        uint8_t value;
    };
    const Case cases[] = {
        {'0', '0', 0x00}, {'f', 'F', 0xFF},   {'9', 'a', 0x9A}, {'A' | 0x80, '1' | 0x80, 0xA1},
        {'G', '1', 0x01}, {'\r', '\n', 0x00}, {'z', '7', 0x07}, {0xFF, 0x00, 0x00},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex_pair_value(c.first, c.second), c.value) << c.first << "," << c.second;
    }
}

}  // namespace
