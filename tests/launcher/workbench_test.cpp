// The workbench commands of the built silbora (--why, --check, --compare)
// on small pattern files whose every digit is known, and the points they
// find against those the program itself shows in a batch run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/launcher_support.h"

namespace {

namespace fs = std::filesystem;
using launcher_test::quoted;
using launcher_test::run_shell;
using launcher_test::run_silbora;
using launcher_test::ScratchDirectory;
using launcher_test::write_file;

// a1b and c3d give odd digits; b2c ends where the automaton is in the
// state "abc" (abcx begins there), so libhyphen passes over it
constexpr const char* digits_patterns = "ISO8859-1\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\na1b\nb2c\nabcx\nc3d\n";

// the first level cuts foobar after foo; the second would divide both
// parts, but COMPOUNDLEFTHYPHENMIN 2 keeps b|ar and libhyphen keeps the
// first level's digit before each part's last letter (fo|o, ba|r)
constexpr const char* level_patterns =
    "ISO8859-1\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\nCOMPOUNDLEFTHYPHENMIN 2\no1b\nNEXTLEVEL\no1o\nb1a\na1r\n";

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The scratch directory of one test and the pattern files written into it. patterns returns the
// path already quoted, ready to be spliced into a command line; paths expected in the output are
// built from scratch.path without the quotes.
struct Bench {
    ScratchDirectory scratch;
    std::string patterns(const std::string& name, const std::string& text) {
        write_file(scratch.path / name, text);
        return quoted((scratch.path / name).string());
    }
};

// Each case runs one command and looks for its strings anywhere in the output, in no set order.
// Strings that carry their own line ends pin a whole row with its columns, so a change of spacing
// in the report fails here too.
TEST(Workbench, WhyShowsEveryDigitAndWhatBecameOfEachPoint) {
    Bench b;
    const std::string digits = b.patterns("digits.dic", digits_patterns);
    const std::string levels = b.patterns("levels.dic", level_patterns);
    write_file(b.scratch.path / "mine.exc", "# mine\nab-cdab\n");
    const std::string exceptions = quoted((b.scratch.path / "mine.exc").string());
    struct Case {
        std::string arguments;
        std::vector<std::string> says;
        bool walk_differs = false;
    };
    // In abcd the patterns give 1 after a, 2 after b and 3 after c: plain Liang 123. With b2c
    // passed over the winning row is 103; 2 and 0 are both even, so the points stay a-bc-d. In
    // part bar of the second file b1a and a1r give 11, yet neither point survives: b|ar leaves one
    // letter where two are asked for, and ba|r stands before the part's last letter. The last case
    // asks for two letters before a point, so a|bcd is shown as ~ instead of being left out.
    const Case cases[] = {
        {"--patterns " + digits + " --resident min_word_length=1 --why abcd",
         {"abcd  a-bc-d\n", "\n    a1b         010\n", "\n  x b2c          020\n",
          "\n    c3d           030\n", "\n    winning      103\n", "\n    plain Liang  123\n",
          "\n  points         - -\n", "\n  after 1  a|bcd  1 from a1b: usable\n",
          "\n  after 3  abc|d  3 from c3d: usable\n", "b2c in state \"abc\""}},
        {"--patterns " + levels + " --resident min_word_length=1 --why foobar",
         {"foobar  foo-bar\n", "level 1 of 2: its odd digits split the word\n", "level 2 of 2, part foo\n",
          "level 2 of 2, part bar\n", "\n    winning         11\n",
          "\n  after 3  foo|bar  1 from o1b: usable\n",
          "\n  after 4  foob|ar  1 from b1a: removed by COMPOUNDLEFTHYPHENMIN 2",
          "\n  after 2  fo|obar  1 from o1o: removed: libhyphen keeps the upper level's digit",
          "\n  after 5  fooba|r  1 from a1r: removed: libhyphen keeps the upper level's digit"}},
        {"--patterns " + digits + " --resident min_word_length=1 --exceptions " + exceptions +
             " --why abcdab",
         {"abcdab  ab-cdab\n", "the word is an exception (" + (b.scratch.path / "mine.exc").string() + ":2)",
          "\n  after 1  a|bcdab  1 from a1b: none: the exception at",
          "\n  after 2  ab|cdab  usable, from the exception at"}},
        {"--patterns " + b.patterns("replace.dic", "ISO8859-1\nLEFTHYPHENMIN 1\nc1k/k=k,1,1\n") +
             " --resident min_word_length=1 --why backen",
         {"backen  bac-ken\n", "\n    c1k/k=k,1,1   010\n",
          "after 3  bac|ken  1 from c1k/k=k,1,1: usable; non-standard:", "write k=k there"}},
        // libhyphen's limits do not count a word's leading digits, the walk does
        {"--patterns " + b.patterns("digit.dic", "ISO8859-1\n1a\n") +
             " --resident min_word_length=1 --resident min_before_hyphen=1 --resident characters=0-9a-z "
             "--why 1ab",
         {"1ab  1ab\n", "THE WALK AND LIBHYPHEN DIFFER: libhyphen's points are 1ab, the walk's 1-ab"},
         true},
        {"--patterns " + digits + " --resident min_word_length=1 --resident min_before_hyphen=2 --why abcd",
         {"abcd  a~bc-d\n", "limits: 2 before a point (--resident)",
          "after 1  a|bcd  1 from a1b: suppressed (~), too near the start:"}},
    };
    for (const Case& c : cases) {
        const launcher_test::Outcome o = run_silbora(c.arguments);
        // Status 0 holds for the case with the difference too: --why reports that the walk and
        // libhyphen part, it does not fail on it.
        EXPECT_EQ(o.status, 0) << c.arguments << "\n" << o.err;
        for (const std::string& line : c.says) {
            EXPECT_TRUE(has(o.out, line)) << c.arguments << "\nmissing: " << line << "\n" << o.out;
        }
        // Checked both ways: the marked case must show the word and the others must not, so a new
        // disagreement is caught even when each expected string is there.
        EXPECT_EQ(has(o.out, "DIFFER"), c.walk_differs) << o.out;
    }
}

TEST(Workbench, WhyAsJsonHoldsTheSameSteps) {
    Bench b;
    const std::string digits = b.patterns("digits.dic", digits_patterns);
    // jq boils the report down to one line, so one comparison covers it. The status is that of jq,
    // last in the pipe: it tells that the output could be read as JSON, not how silbora ended.
    const launcher_test::Outcome o =
        run_shell(quoted(SILBORA_BINARY) + " --patterns " + digits +
                  " --resident min_word_length=1 --why --format json abcd | jq -c "
                  "'[.usable, [.steps[1].matches[] | select(.applied == false) | .pattern, .state], "
                  "[.points[] | .fate], .libhyphen.agrees, .steps[1].digits, .steps[1].liang]'");
    EXPECT_EQ(o.status, 0) << o.err;
    // In order: the usable points, the match not applied with its state, the fate of both points,
    // the agreement with libhyphen, the winning digits and plain Liang's. These are the values the
    // text report gives for the same word.
    EXPECT_EQ(o.out, "[[1,3],[\"b2c\",\"abc\"],[\"usable\",\"usable\"],true,[1,0,3],[1,2,3]]\n");
}

TEST(Workbench, CheckNamesTheMissingAndTheExtraPoints) {
    Bench b;
    const std::string digits = b.patterns("digits.dic", digits_patterns);
    write_file(b.scratch.path / "expected.hyph",
               "# what the patterns should give\na-bc-d\na-b-cd  # one wrong\n\n");
    // An equals sign marks a point just as a hyphen does, so this line agrees with a-bc-d.
    write_file(b.scratch.path / "right.hyph", "a=bc=d\n");
    const std::string settings = "--patterns " + digits + " --resident min_word_length=1 --check ";
    launcher_test::Outcome o = run_silbora(settings + quoted((b.scratch.path / "expected.hyph").string()));
    EXPECT_EQ(o.status, 1) << o.err;
    // a-b-cd has points after 1 and 2, the patterns give 1 and 3: so 2 is missing and 3 is extra.
    // One differing word is enough for status 1.
    EXPECT_EQ(o.out, (b.scratch.path / "expected.hyph").string() +
                         ":3: expected a-b-cd, found a-bc-d; missing after 2; extra after 3\n"
                         "2 words: 1 agreeing, 1 differing (1 points missing, 1 extra)\n");
    // The same list through standard input, named by -, with the path handed to run_silbora
    // unquoted as its second argument. The line number must come out the same as from the file.
    o = run_silbora(settings + "- --format json", (b.scratch.path / "expected.hyph").string());
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(has(o.out, "\"line\":3,\"word\":\"abcd\",\"expected\":\"a-b-cd\",\"found\":\"a-bc-d\""))
        << o.out;
    EXPECT_TRUE(has(o.out, "\"missing\":[2],\"extra\":[3]")) << o.out;
    // skipped_lines stays 0: comments and blank lines are passed over without being counted as
    // skipped.
    EXPECT_TRUE(has(o.out,
                    "{\"summary\":{\"words\":2,\"agreeing\":1,\"differing\":1,\"missing_points\":1,"
                    "\"extra_points\":1,\"skipped_lines\":0}}"))
        << o.out;
    o = run_silbora(settings + quoted((b.scratch.path / "right.hyph").string()));
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(o.out, "1 words: 1 agreeing, 0 differing (0 points missing, 0 extra)\n");
}

TEST(Workbench, CompareListsTheWordsTwoPatternFilesPartOn) {
    Bench b;
    const std::string first = b.patterns("first.dic", digits_patterns);
    std::string other = digits_patterns;
    // Turning 3 into the even 2 takes away the point after c and leaves the rest alone: abcd
    // becomes a-bcd, while bab, cut only by a1b, is ba-b under both files.
    other.replace(other.find("c3d"), 3, "c2d");
    const std::string second = b.patterns("second.dic", other);
    const launcher_test::Outcome o = run_silbora(
        "--patterns " + first + " --resident min_word_length=1 --compare " + second + " abcd bab");
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_TRUE(has(o.out, "abcd\ta-bc-d\ta-bcd\n2 words: 1 the same, 1 differing (")) << o.out;
    // A file compared with itself cannot differ, which gives the other status, 0.
    const launcher_test::Outcome same =
        run_silbora("--patterns " + first + " --resident min_word_length=1 --compare " + first + " abcd bab");
    EXPECT_EQ(same.status, 0) << same.out;
}

// Several jobs give what one gives, byte for byte and with its status: the
// inputs come through a pipe and span several workers' blocks, with agreeing,
// differing, skipped, blank and comment lines and words changed on input.
TEST(Workbench, JobsGiveTheBytesAndStatusOfOneJob) {
    Bench b;
    const std::string first = b.patterns("first.dic", digits_patterns);
    std::string other = digits_patterns;
    other.replace(other.find("c3d"), 3, "c2d");
    const std::string second = b.patterns("second.dic", other);
    // Nine entries, taken in turn. a-bc-d agrees; a-b-cd, ab-c, b-a-b and bab differ from what the
    // patterns give, bab because its point after 2 is not expected.
    const char* lines[] = {
        "a-bc-d", "a-b-cd", "# a comment", "",         "ab-c",
        "b-a-b",  "x--y",   "bab",         "a\001b-cd"};  // \001: a control character inside the word
    const char* words[] = {"abcd", "bab", "abc", "cd", "abcdab", "a\001bcd"};
    std::string expected_text;
    std::string word_text;
    // The word list breaks its line after every seventh word and has blanks elsewhere. Seven and
    // the six words share no factor, so each word comes before a line end at some time and before
    // a blank at others.
    for (int i = 0; i < 1000; ++i) {
        expected_text += std::string(lines[i % std::size(lines)]) + "\n";
        word_text += std::string(words[i % std::size(words)]) + (i % 7 == 0 ? "\n" : " ");
    }
    write_file(b.scratch.path / "expected.hyph", expected_text);
    write_file(b.scratch.path / "words", word_text);
    const std::string settings =
        quoted(SILBORA_BINARY) + " --patterns " + first + " --resident min_word_length=1 ";
    const std::string expected = quoted((b.scratch.path / "expected.hyph").string());
    const std::string list = quoted((b.scratch.path / "words").string());
    // The first four runs read standard input and meet differing words. The last takes its words
    // as arguments and compares a file with itself, so a run without differences is covered as
    // well.
    const std::string runs[] = {
        "cat " + expected + " | " + settings + "--check -",
        "cat " + expected + " | " + settings + "--check - --format json",
        "cat " + list + " | " + settings + "--compare " + second + " --words -",
        "cat " + list + " | " + settings + "--compare " + second + " --words - --format json",
        settings + "--compare " + first + " abcd bab",
    };
    for (const std::string& run : runs) {
        const launcher_test::Outcome one = run_shell(run + " --jobs 1 | cat");
        const launcher_test::Outcome four = run_shell(run + " --jobs 4 | cat");
        // Without this, two runs that both printed nothing would pass as equal.
        EXPECT_FALSE(one.out.empty()) << run;
        EXPECT_EQ(four.out, one.out) << run;
        EXPECT_EQ(four.err, one.err) << run;
        // the status of silbora, not of the cat after it
        EXPECT_EQ(run_shell(run + " --jobs 4 >/dev/null 2>&1").status,
                  run_shell(run + " --jobs 1 >/dev/null 2>&1").status)
            << run;
    }
    // The same command without --jobs is accepted in the tests above, so it is the pairing of
    // --why with --jobs that is refused.
    EXPECT_EQ(run_shell(settings + "--why --jobs 2 abcd").status, 64);
}

// The workbench finds what the program shows: the usable points of a batch
// run, written as an expected file, all agree.
TEST(Workbench, CheckAgreesWithTheProgramsOwnBatchRun) {
    struct Language {
        const char* option;
        const char* word_list;
    };
    const Language languages[] = {
        {"", "/usr/share/dict/american-english"},
        {"--language de", "/usr/share/dict/ngerman"},
    };
    for (const Language& l : languages) {
        // A word list that is not installed on this machine only drops its language from the test.
        if (!fs::exists(l.word_list)) {
            continue;
        }
        ScratchDirectory scratch;
        const std::string words = (scratch.path / "words").string();
        // Words with a hyphen of their own are left out, since it would read as a point in the
        // expected file. From each batch line the second field is taken, or the word itself when
        // that field holds a blank and so is no divided word. The ~ marks go, as those points are
        // not usable: a~bc-d becomes abc-d.
        const std::string expected = (scratch.path / "expected").string();
        // every 400th word, its batch line turned into an expected line
        launcher_test::Outcome o = run_shell(
            "awk 'NR % 400 == 0 && !/-/' " + quoted(l.word_list) + " > " + quoted(words) + " && " +
            quoted(SILBORA_BINARY) + " " + l.option + " --words " + quoted(words) +
            " 2>/dev/null | awk -F '\\t' '{ s = $2; if (s ~ / /) s = $1; gsub(/~/, \"\", s); print s }' > " +
            quoted(expected));
        // This is the status of the first awk if it fails, else of the last one; how the batch run
        // itself ended is not seen here.
        ASSERT_EQ(o.status, 0) << o.err;
        o = run_silbora(std::string(l.option) + " --check " + quoted(expected));
        EXPECT_EQ(o.status, 0) << l.option << "\n" << o.out.substr(0, 2000);
        // The blank before the 0 matters: without it 10 differing would match too.
        EXPECT_TRUE(has(o.out, " 0 differing")) << o.out.substr(0, 2000);
    }
}

}  // namespace
