// Languages, code pages and the user's exceptions through the whole run:
// the built silbora, headless, the real system on the virtual PC; what row
// 12 shows, the title screen, the statuses.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "host/codepage.h"
#include "support/launcher_support.h"

namespace {

namespace fs = std::filesystem;
using launcher_test::copy_bundled_messages;
using launcher_test::quoted;
using launcher_test::read_file;
using launcher_test::row;
using launcher_test::run_silbora;
using launcher_test::ScratchDirectory;
using launcher_test::write_file;

// Enter hands in the word and Esc ends the program. Without the Esc the keys would run out and the
// status would be 65.
constexpr char enter = '\r';
constexpr char escape = '\x1b';

// What the program shows for word (UTF-8) after the five blanks on row 12,
// typed in the code page of the run, and the run's outcome.
struct Shown {
    // The result is empty when row 12 has no five blanks after the word.
    launcher_test::Outcome outcome;
    std::string screen;
    std::string result;
};

// Runs silbora once for one word and cuts the result out of the final screen. The code page must
// be one that find_code_page knows, because its result is dereferenced at once, and it must be the
// page the run uses, or the key bytes would mean other letters.
Shown type_word(const std::string& arguments, const std::string& word, int code_page) {
    ScratchDirectory scratch;
    std::string bytes;
    std::string why;
    // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(host::utf8_to_code_page(word, *host::find_code_page(code_page), bytes, why)) << why;
    write_file(scratch.path / "keys", bytes + enter + escape);
    Shown s;
    s.outcome =
        run_silbora(arguments + " --keys " + quoted((scratch.path / "keys").string()) + " --screen -");
    s.screen = s.outcome.out;
    const std::string line = row(s.screen, 12);
    // The search starts at the first character that is not blank, so the indent of the row is not
    // taken for the gap. With "hyphenation" starting at column n the gap is at n + 11 and the
    // result at n + 16. On a blank row both searches find nothing.
    const std::size_t gap = line.find("     ", line.find_first_not_of(' '));
    s.result = gap == std::string::npos ? "" : line.substr(gap + 5);
    return s;
}

struct LanguageCase {
    std::string arguments;
    int code_page;
    std::string word;
    std::string shown;
};

// a test's name: its number and the word's ASCII letters
std::string case_name(std::size_t index, const std::string& word) {
    std::string name = std::to_string(index) + "_";
    for (const char c : word) {
        name.push_back(std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_');
    }
    return name;
}

// one test a word, so that the languages' runs go side by side
const LanguageCase language_cases[] = {
    {"--language en-US", 437, "hyphenation", "hy-phen-ation"},
    {"--language en-GB", 437, "Hyphenation", "Hy-phen-a-tion"},
    {"--language de", 850, "Silbentrennung", "Sil-ben-tren-nung"},
    {"--language de", 850, "ÜBERGRÖSSE", "ÜBER-GRÖS-SE"},
    {"--language de", 850, "Mitte-Links-Bündnis", "Mit-te-Links-Bünd-nis"},
    {"--language nl", 850, "ziekenhuis", "zie-ken-huis"},
    {"--language sv", 850, "sjukhuset", "sjuk-hu-set"},
    {"--language es", 850, "canción", "can-ció~n"},
    {"--language it", 437, "l'anticipazione", "l'an-ti-ci-pa-zio-ne"},
    {"--patterns /usr/share/hyphen/hyph_de_DE.dic", 850, "Schifffahrt", "Schiff-fahrt"},
    // the other code pages, each language with patterns in an encoding of its own
    {"--language pl", 852, "Rzeczpospolita", "Rzecz-po-spo-li-ta"},
    {"--language pl", 852, "ŻÓŁWIAMI", "ŻÓŁ-WIA-MI"},
    {"--language cs", 852, "čtvrtletí", "čtvrt-letí"},
    {"--language sk", 852, "štvrťrok", "štvrť-ro~k"},
    {"--language hr", 852, "računalo", "ra-ču-na-lo"},
    {"--language sl", 852, "železnica", "že-le-zni-ca"},
    {"--language sr-Latn-RS", 852, "đačkoga", "đač-ko-ga"},
    {"--language lt", 775, "ąžuolas", "ą~žuo-la~s"},
    {"--language lv", 775, "ģeogrāfija", "ģeog-rā-fi-ja"},
    {"--language ru", 866, "электростанция", "элек-тро-станци~я"},
    {"--language ru", 866, "ОБЪЕДИНЕНИЕ", "ОБЪЕДИ-НЕ-НИЕ"},
    {"--language ru", 866, "ЁЛОЧКА", "Ё~ЛОЧ-КА"},  // ё is a letter of Russian, not of its patterns
    {"--language bg", 866, "България", "Бъл-га-рия"},
    {"--language el", 737, "πανεπιστήμιο", "πα-νε-πι-στή-μιο"},
    {"--language el", 737, "ΑΘΗΝΑ", "Α~ΘΗ-ΝΑ"},
    {"--language el", 737, "φιλοσοφία", "φι-λο-σο-φί~α"},  // in 869 φ has the code of an editing key
    {"--language hu", 852, "egészségügy", "egész-ség-ügy"},
    {"--language pt", 860, "CORAÇÃO", "CO-RA-ÇÃO"},  // in 850 Ã has the code of the Home key
    // the comma letters typed are the cedilla letters' bytes, shown as they
    {"--language ro", 852, "ȘTIINȚIFIC", "ŞTI-IN-ŢI-FIC"},
};

// NOLINTNEXTLINE(readability-identifier-naming): the name GoogleTest prints a parameter by
void PrintTo(const LanguageCase& c, std::ostream* out) { *out << c.arguments << ' ' << c.word; }

class EachLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(EachLanguage, HyphenatesInItsCodePage) {
    const LanguageCase& c = GetParam();
    const Shown s = type_word(c.arguments, c.word, c.code_page);
    EXPECT_EQ(s.outcome.status, 0) << c.arguments << "\n" << s.outcome.err;
    EXPECT_EQ(s.result, c.shown) << c.arguments;
}

INSTANTIATE_TEST_SUITE_P(Languages, EachLanguage, ::testing::ValuesIn(language_cases),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                             return case_name(info.index, info.param.word);
                         });

TEST(Languages, BatchRunsTypeAndShowTheWordsInTheRunsCodePage) {
    const auto o = run_silbora("--language de Küche ÜBERGRÖSSE Ærø");
    EXPECT_EQ(o.status, 0) << o.err;
    // Æ and ø are in code page 850: no letters of German, but Latin letters
    // that names and loan words hold
    EXPECT_EQ(o.out, "Küche\tKü-che\nÜBERGRÖSSE\tÜBER-GRÖS-SE\nÆrø\tThe word is too short.\n");
}

// Letters of the language's alphabet that its patterns do not hold are
// word characters too: the word goes through as given.
TEST(Languages, TheAlphabetsLettersAreWordCharactersBeyondThePatterns) {
    struct Case {
        std::string arguments;
        std::string words;
        std::string out;
    };
    // CITTÀ needs --code-page 850 because page 437, which Italian gets by default, has no À. In
    // "whisk~y" the tilde again marks a single letter left at the end.
    const Case cases[] = {
        {"--language es", "whisky kilogramo", "whisky\twhisk~y\nkilogramo\tki-lo-gra-mo\n"},
        {"--language it", "città perché", "città\tcit-tà\nperché\tper-ché\n"},
        {"--language it --code-page 850", "CITTÀ", "CITTÀ\tCIT-TÀ\n"},
        {"--language nl", "vóórkomen", "vóórkomen\tvóór-ko-men\n"},
        {"--language de", "Straße", "Straße\tStra-ße\n"},
    };
    for (const Case& c : cases) {
        const auto o = run_silbora(c.arguments + " " + c.words);
        EXPECT_EQ(o.status, 0) << c.arguments << "\n" << o.err;
        EXPECT_EQ(o.out, c.out) << c.arguments << "\n" << o.err;
    }
}

TEST(Languages, TheResidentFollowsTheLanguageUnlessToldOtherwise) {
    const Shown swedish = type_word("--language sv-SE", "Å", 850);
    EXPECT_NE(swedish.screen.find("Swedish hyphenation dictionary (hyph_sv_SE)"), std::string::npos)
        << swedish.screen;
    EXPECT_NE(swedish.screen.find("Letters before a hyphen: 1    Letters after a hyphen: 2"),
              std::string::npos);
    const Shown told =
        type_word("--resident min_before_hyphen=4 --language sv --resident description=Mine", "Å", 850);
    EXPECT_NE(told.screen.find("Dictionary: Mine"), std::string::npos) << told.screen;
    EXPECT_NE(told.screen.find("Letters before a hyphen: 4    Letters after a hyphen: 2"), std::string::npos);
    // a text in the language's own letters, held in its code page
    const Shown russian = type_word("--language ru --resident 'description=Мой словарь'", "объединение", 866);
    EXPECT_NE(russian.screen.find("Dictionary: Мой словарь"), std::string::npos) << russian.outcome.err;
    // capitals and the apostrophe are word characters of Dutch, and of the
    // default (US English) set
    EXPECT_EQ(type_word("--language nl", "'S-AVONDS", 850).result, "'S-AVONDS");
    EXPECT_EQ(row(type_word("", "don't", 437).screen, 12).find("don't"), 20u);
}

TEST(Languages, CodePagesAndLanguagesThatDoNotFitAreRefused) {
    const launcher_test::Refusal cases[] = {
        {"--language de --code-page 437", 64, "code page 437 cannot show every letter of de: È Ê"},
        {"--language xx", 64, "no pattern file for 'xx'"},
        {"--code-page 1252", 64,
         "--code-page is one of 437, 737, 775, 850, 852, 857, 860, 863, 865, 866 or 869, not '1252'"},
        {"--code-page 852x", 64, "--code-page is one of"},
        {"--language uk", 64, "no code page shows every letter of uk: code page 866 lacks only І і Ґ ґ"},
        {"--language pl --code-page 866", 64, "code page 866 cannot show every letter of pl"},
        {"--language de --patterns /usr/share/hyphen/hyph_de_DE.dic", 64, "give one"},
        {"--patterns /nonexistent.dic", 66, "--patterns /nonexistent.dic: cannot be opened: No such file"},
        {"--patterns /tmp", 66, "--patterns /tmp: not a regular file"},
        {"--exceptions /nonexistent.exc", 66, "/nonexistent.exc: cannot be opened: No such file"},
        // patterns that cannot be used end the run before it starts
        {"--patterns /etc/passwd", 65,
         "--patterns /etc/passwd: not usable as hyphenation patterns: the first line"},
    };
    for (launcher_test::Refusal c : cases) {
        c.arguments += " --keys /dev/null --screen /dev/null";
        launcher_test::expect_refused(c);
    }
}

// A damaged or truncated pattern file ends a batch run with 65 and why,
// before any word's line.
TEST(Languages, PatternsThatCannotBeUsedEndTheRunBeforeAnyWord) {
    ScratchDirectory scratch;
    const std::pair<std::string, std::string> cases[] = {
        {"", "it holds no patterns"},
        {"UTF-8\na1b\n\x01\x02\n", "line 3"},
        {"UTF-8\na1b\nc\xC3", "not UTF-8"},
        // a limit no word reaches, once cut to 16 bits as -25536
        {"UTF-8\nLEFTHYPHENMIN 40000\na1b\n", "line 2: LEFTHYPHENMIN 40000 is more than 49"},
        {"UTF-8\na1b\nRIGHTHYPHENMIN 99999999999\n", "line 3: RIGHTHYPHENMIN 99999999999 is more than 49"},
        // a replacement that would send libhyphen past the word's arrays
        {"UTF-8\na1b\nc1d/x=y,100,1\n", "line 3 holds a non-standard pattern"},
    };
    for (const auto& [bytes, why] : cases) {
        write_file(scratch.path / "hyph_en_XX.dic", bytes);
        const auto o = run_silbora("--patterns " + quoted((scratch.path / "hyph_en_XX.dic").string()) +
                                   " academic computer");
        EXPECT_EQ(o.status, 65) << bytes;
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find("not usable as hyphenation patterns: "), std::string::npos) << o.err;
        EXPECT_NE(o.err.find(why), std::string::npos) << o.err;
    }
}

TEST(Languages, ListShowsWhichCodePageHoldsTheLetters) {
    const auto o = run_silbora("--language list");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(
        o.out.find(
            "de-DE        Deutsch           hyph_de_DE.dic         code page 850 shows all its letters; Ê "
            "cannot be typed (the program takes their codes for editing keys)\n"),
        std::string::npos)
        << o.out;
    EXPECT_NE(
        o.out.find(
            "en-GB        English (UK)      hyph_en_GB.dic         code page 437 shows all its letters\n"),
        std::string::npos);
    // the letters of its alphabet that the page leaves out of the word characters
    EXPECT_NE(o.out.find("it-IT        Italiano          hyph_it_IT.dic         code page 437 shows its "
                         "patterns' letters, not À È Ì Í Î Ò Ó Ù Ú of its alphabet (no word characters)\n"),
              std::string::npos);
    for (const char* line :
         {"pl-PL        Polski            hyph_pl_PL.dic         code page 852 shows all",
          "ru-RU        Русский           hyph_ru_RU.dic         code page 866 shows all",
          "el-GR        Ελληνικά          hyph_el_GR.dic         code page 737 shows all its letters but ΐ ΰ "
          "(no word characters)",
          "hu-HU        Magyar            hyph_hu_HU.dic         code page 852 shows all its letters but À È "
          "Ñ Õ "
          "Ø à è ñ õ ø (no word characters)",
          "lt-LT        Lietuvių          hyph_lt_LT.dic         code page 775 shows all"}) {
        EXPECT_NE(o.out.find(line), std::string::npos) << line;
    }
    const auto strict = run_silbora("--language list --code-page 437");
    EXPECT_NE(strict.out.find("code page 437 cannot show every letter of nl-NL: È Ê Ë Î Ï Û"),
              std::string::npos)
        << strict.out;
}

TEST(Exceptions, TheUsersWordsComeBeforeThePatterns) {
    ScratchDirectory scratch;
    const fs::path mine = scratch.path / "mine.exc";
    const fs::path second = scratch.path / "second.exc";
    // Both files hold the word hyphenation, divided differently, so the result tells which file
    // was used. These files are in UTF-8, and a # starts a comment, also after a word.
    write_file(mine, "# my words\nhyphe-nation\nkü-che  # a German word, in UTF-8\n");
    write_file(second, "hy-phenation\nta-ble\n");
    const std::string both =
        "--exceptions " + quoted(mine.string()) + " --exceptions " + quoted(second.string());
    // The file given first wins, and the point is found although the word is typed in capitals.
    // "table" stands in the second file alone, so that file is read too.
    EXPECT_EQ(type_word(both, "HYPHENATION", 437).result, "HYPHE-NATION");
    EXPECT_EQ(type_word(both, "table", 437).result, "ta-ble");
    // the resident's limits still mark the points too near an end
    EXPECT_EQ(type_word(both + " --language de", "Küche", 850).result, "Kü-che");
    // "ta" has two letters and the limit is now 3, so the user's own point turns into a tilde.
    EXPECT_EQ(type_word(both + " --resident min_before_hyphen=3", "table", 437).result, "ta~ble");

    // the drive's file, in the code page, after the command line's
    const fs::path drive = scratch.path / "drive";
    fs::create_directories(drive / "QUILMAR");
    copy_bundled_messages(drive);
    // This drive needs the module as well, since the words are really looked up on it.
    fs::copy(fs::path(SILBORA_DATA) / "drive" / "QUILMAR" / "USDICT.DH1", drive / "QUILMAR" / "USDICT.DH1");
    // Byte 0x81 is ü in code page 437, and the lines end in CR LF as DOS files do. The odd
    // division of "table" differs from the one in second.exc, so the last check below can tell
    // which file came first.
    write_file(drive / "QUILMAR" / "USDICT.EXC", "k\x81-chen\r\nta-bl-e\r\n");
    const std::string on_drive = "--drive " + quoted(drive.string());
    EXPECT_EQ(type_word(on_drive, "küchen", 437).result, "kü-chen");
    EXPECT_EQ(type_word(on_drive + " " + both, "table", 437).result, "ta-ble");
}

TEST(Exceptions, AMalformedLineStopsTheRunNamingFileAndLine) {
    ScratchDirectory scratch;
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"ta-ble\n\nta--ble\n", ":3: two hyphens in a row"},
        {"# long\n" + std::string(50, 'a') + "\n", ":2: a word longer than 49 characters"},
        {"ta-ble chair\n", ":1: more than one word on the line"},
        {"Ŋa-ble\n", ":1: 'Ŋ' (U+014A) has no code page 437 form"},
        {"ta-\xff\n", ":1: byte 0xFF is not UTF-8"},
        {"ta=ble\n", ":1: '=' (U+003D) is not a word character of the resident"},
    };
    for (const Case& c : cases) {
        const fs::path file = scratch.path / "bad.exc";
        write_file(file, c.text);
        const auto o =
            run_silbora("--exceptions " + quoted(file.string()) + " --keys /dev/null --screen /dev/null");
        EXPECT_EQ(o.status, 67) << c.text;
        EXPECT_NE(o.err.find(file.string() + c.message), std::string::npos) << o.err;
    }
    const fs::path drive = scratch.path / "drive";
    fs::create_directories(drive / "QUILMAR");
    copy_bundled_messages(drive);
    write_file(drive / "QUILMAR" / "USDICT.EXC", "-ta-ble\n");
    const auto o = run_silbora("--drive " + quoted(drive.string()) + " --keys /dev/null --screen /dev/null");
    EXPECT_EQ(o.status, 67);
    EXPECT_NE(o.err.find("C:\\QUILMAR\\USDICT.EXC:1: a hyphen at the start or end of the word"),
              std::string::npos)
        << o.err;
}

}  // namespace
