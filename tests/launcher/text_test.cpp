// Text runs: how running text is cut into words (plain and HTML), the
// built silbora giving every text back with only its hyphens added, the
// points put into the words as the program's screen shows them, and
// points kept for the run against points found afresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/batch/text_words.h"
#include "support/launcher_support.h"

namespace {

using launcher_test::quoted;
using launcher_test::run_silbora;
using launcher_test::ScratchDirectory;
using launcher_test::write_file;

// Code page 437's letters, the apostrophe and the hyphen taken, as a
// language's resident takes them.
launcher::WordCharacters latin_characters() {
    launcher::WordCharacters characters;
    for (int code = 'a'; code <= 'z'; ++code) {
        characters.taken[static_cast<std::size_t>(code)] = true;
        characters.taken[static_cast<std::size_t>(code) - 'a' + 'A'] = true;
    }
    for (int code = 0x80; code <= 0x9A; ++code) {
        characters.taken[static_cast<std::size_t>(code)] = true;
    }
    characters.taken['\''] = true;
    characters.taken['-'] = true;
    return characters;
}

// The words of text, each in [], line by line, the state carried on.
std::string words_of(const std::string& text, launcher::Markup markup) {
    const launcher::WordCharacters characters = latin_characters();
    launcher::TextCutState state;
    state.markup = markup;
    std::string marked;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        const std::string line = text.substr(start, end - start);
        for (std::size_t at = 0; at < line.size();) {
            const launcher::TextPiece piece = launcher::next_text_piece(state, characters, line, at);
            EXPECT_EQ(piece.at, at);
            EXPECT_GT(piece.length, 0u) << line;
            if (piece.length == 0) {
                break;
            }
            const std::string part = line.substr(at, piece.length);
            marked += piece.word ? "[" + part + "]" : part;
            at += piece.length;
        }
        start = end;
    }
    return marked;
}

TEST(TextWords, WordsAreCutWhereAReaderCutsThem) {
    struct Case {
        std::string text;
        std::string words;
    };
    const Case cases[] = {
        {"Don't stop, well-known 'quoted' -- x-", "[Don't] [stop], [well-known] '[quoted]' -- [x]-"},
        {"don\u2019t rock\u2019n\u2019roll", "[don\u2019t] [rock\u2019n\u2019roll]"},
        // a word the program cannot take is held whole, not cut into letters
        {"Stra\u00DFe mp3 caf\xE9"
         " foo_bar \u043C\u0438\u0440",
         "[Stra\u00DFe] [mp3] [caf\xE9"
         "] [foo_bar] [\u043C\u0438\u0440]"},
        {"\u00ABna\u00EFve\u00BB\u2014and\u2026", "\u00AB[na\u00EFve]\u00BB\u2014[and]\u2026"},
        {"\xEF\xBB\xBF"
         "first\r\nsecond\t\x01"
         "third",
         "\xEF\xBB\xBF[first]\r\n[second]\t\x01[third]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(words_of(c.text, launcher::Markup::none), c.words) << c.text;
    }
}

TEST(TextWords, HtmlKeepsItsMarkupOutOfTheWords) {
    struct Case {
        std::string html;
        std::string words;
    };
    const Case cases[] = {
        {"<p class=\"intro text\" title='a title'>Some <b>bold</b> text</p>",
         "<p class=\"intro text\" title='a title'>[Some] <b>[bold]</b> [text]</p>"},
        {"caf&eacute; &amp; &#233;t&#xE9; a&b <3", "[caf]&eacute; &amp; &#233;[t]&#xE9; [a]&[b] <[3]"},
        {"<!-- a comment\nover lines -->after", "<!-- a comment\nover lines -->[after]"},
        {"<SCRIPT>var words = 1;</script>then<style>p{}</style>",
         "<SCRIPT>var words = 1;</script>[then]<style>p{}</style>"},
        {"<pre>\nkept as\nit is</pre><code>x</code><br/>done",
         "<pre>\nkept as\nit is</pre><code>x</code><br/>[done]"},
        {"<a\nhref=\"x\ny\">link</a>", "<a\nhref=\"x\ny\">[link]</a>"},
        {"<pre\n>kept</pre\n>after", "<pre\n>kept</pre\n>[after]"},
        // a tag whose end opens the next line
        {"<script\n>var words;</script>after", "<script\n>var words;</script>[after]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(words_of(c.html, launcher::Markup::html), c.words) << c.html;
    }
}

std::string without(std::string text, const std::string& inserted) {
    for (std::size_t at = text.find(inserted); at != std::string::npos; at = text.find(inserted, at)) {
        text.erase(at, inserted.size());
    }
    return text;
}

const std::string letters_49 = "pneumonoultramicroscopicsilicovolcanoconiosisxxxx";
const std::string letters_60 = letters_49 + "yyyyyyyyyyy";

// Every text comes back whole: taking the inserted hyphens out gives it
// back byte for byte, however odd it is.
TEST(TextRun, TheTextComesBackWithOnlyHyphensAdded) {
    struct Case {
        std::string text;
        std::string markup;
        std::string expected;  // with | as the hyphen text; empty: only the round trip
    };
    const Case cases[] = {
        {"Hyphenation, \"computers\" (academic)!\n", "none", "Hy|phen|ation, \"com|put|ers\" (aca|demic)!\n"},
        {"computers\r\n\tcomputers\r\n", "none", "com|put|ers\r\n\tcom|put|ers\r\n"},
        {std::string("nul\0computers\0", 14) + "\xFF\xFE"
                                               " broken \xC3",
         "none", ""},
        {"a " + letters_49 + " " + letters_60 + " 1234 x86computers", "none", ""},
        {"\xEF\xBB\xBF"
         "\u041F\u0440\u0438\u0432\u0435\u0442 \u03BA\u03CC\u03C3\u03BC\u03B5 computers \u4E2D\u6587",
         "none", ""},
        {"<html><head><title>computers</title><style>computers{}</style></head>\n"
         "<body class=\"computers\"><!-- computers -->computers &amp; <i>academic</i>"
         "<script>if (a<b) computers();</script><pre>computers</pre></body>",
         "html",
         "<html><head><title>com|put|ers</title><style>computers{}</style></head>\n"
         "<body class=\"computers\"><!-- computers -->com|put|ers &amp; <i>aca|demic</i>"
         "<script>if (a<b) computers();</script><pre>computers</pre></body>"},
        {"no line end at the end: hyphenation", "none", ""},
        {"", "none", ""},
    };
    ScratchDirectory scratch;
    for (const Case& c : cases) {
        write_file(scratch.path / "text", c.text);
        const auto o =
            run_silbora("--text --hyphen '|' --markup " + c.markup, (scratch.path / "text").string());
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(without(o.out, "|"), c.text);
        if (!c.expected.empty()) {
            EXPECT_EQ(o.out, c.expected);
        }
    }
    // the default hyphen text is the soft hyphen; the words left alone are counted
    write_file(scratch.path / "text", "hyphenation " + letters_60 + " Stra\u00DFe mp3 naïve");
    const auto soft = run_silbora("--text " + quoted((scratch.path / "text").string()));
    EXPECT_EQ(soft.status, 0) << soft.err;
    EXPECT_EQ(soft.out, "hy\u00ADphen\u00ADation " + letters_60 + " Stra\u00DFe mp3 naïve");
    EXPECT_EQ(soft.err,
              "silbora: words left as they stand: 1 longer than 49 characters, 1 holding characters the "
              "program does not take\n");
}

// What the screen shows after the word of a headless run that types it:
// the marked word, its usable points as |, the suppressed ones left out.
std::string marked_on_screen(const std::string& word) {
    ScratchDirectory scratch;
    write_file(scratch.path / "keys", word + "\r\x1b");
    const auto o = run_silbora("--keys " + quoted((scratch.path / "keys").string()) + " --screen -");
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string row = launcher_test::row(o.out, 12);
    std::string marked;
    for (const char c : row.substr(row.find("     ", 20) + 5)) {
        if (c != '~' && c != ' ') {
            marked += c == '-' ? '|' : c;
        }
    }
    return marked;
}

TEST(TextRun, PointsAreTheOnesTheScreenShows) {
    const std::string words[] = {"Hyphenation", "COMPUTERS", "typewriter", "academic",
                                 "antidisestablishment"};
    std::string text;
    for (const std::string& word : words) {
        text += "(" + word + "), ";
    }
    ScratchDirectory scratch;
    write_file(scratch.path / "text", text);
    const auto o = run_silbora("--text - --hyphen '|'", (scratch.path / "text").string());
    ASSERT_EQ(o.status, 0) << o.err;
    std::string expected;
    for (const std::string& word : words) {
        expected += "(" + marked_on_screen(word) + "), ";
    }
    EXPECT_EQ(o.out, expected);
}

// The points kept for a word are the points the program gives it again.
TEST(TextRun, KeptPointsAreThePointsFoundAfresh) {
    std::string text;
    for (int round = 0; round < 3; ++round) {
        text +=
            "Computers compute; computers' COMPUTERS, the computer's hyphenation.\n"
            "Hyphenation hyphenations HYPHENATION typewriters typewriter\n";
    }
    ScratchDirectory scratch;
    write_file(scratch.path / "text", text);
    const std::string file = quoted((scratch.path / "text").string());
    const auto kept = run_silbora("--text " + file + " --hyphen '|'");
    const auto fresh = run_silbora("--text " + file + " --hyphen '|' --no-cache");
    ASSERT_EQ(kept.status, 0) << kept.err;
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_NE(kept.out, text);
    EXPECT_EQ(kept.out, fresh.out);
}

// A non-standard point (the patterns put other letters in place when the
// word is divided there) as a user's text gets it, through pipes both
// ways and for a word kept from before too. A visible hyphen text has the
// letters put in place around it, and such words are counted at the end,
// since taking the hyphen text out no longer gives them back. A hyphen
// text that reads as nothing until the line is broken cannot show them:
// the point is left out, the word keeps its letters and its other points,
// the points left out are counted, and the text comes back whole.
TEST(TextRun, NonStandardPointsAsTheHyphenTextCanShowThem) {
    const std::string text = "Az asszony, a Schiffahrt \u00e9s col\u00b7lecci\u00f3; ASSZONY asszony.\n";
    ScratchDirectory scratch;
    write_file(scratch.path / "text", text);
    const std::string command =
        "cat " + quoted((scratch.path / "text").string()) + " | " + quoted(SILBORA_BINARY) + " --patterns " +
        quoted(std::string(SILBORA_TESTS_SOURCE) + "/module/data/nonstandard.dic") + " --text -";
    const std::string letters_put = "silbora: words written with the letters of a non-standard point: 5\n";
    const std::string left_out =
        "silbora: non-standard points left out (the hyphen text cannot show their letters): 5\n";
    struct Case {
        std::string options;
        std::string hyphen;  // empty: the letters put in place
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"", "\u00ad",
         "Az asszo\u00adny, a Schiffahrt \u00e9s col\u00b7lecci\u00f3; ASSZO\u00adNY asszo\u00adny.\n",
         left_out},
        {" --hyphen '\u200b'", "\u200b",
         "Az asszo\u200bny, a Schiffahrt \u00e9s col\u00b7lecci\u00f3; ASSZO\u200bNY asszo\u200bny.\n",
         left_out},
        {" --markup html --hyphen '&shy;'", "&shy;",
         "Az asszo&shy;ny, a Schiffahrt \u00e9s col\u00b7lecci\u00f3; ASSZO&shy;NY asszo&shy;ny.\n",
         left_out},
        {" --hyphen '|'", "",
         "Az asz|szo|ny, a Schiff|fahrt \u00e9s col|lecci\u00f3; ASZ|SZO|NY asz|szo|ny.\n", letters_put},
        // in plain text an entity is seen as it is written
        {" --hyphen '&shy;'", "",
         "Az asz&shy;szo&shy;ny, a Schiff&shy;fahrt \u00e9s col&shy;lecci\u00f3; ASZ&shy;SZO&shy;NY "
         "asz&shy;szo&shy;ny.\n",
         letters_put},
    };
    for (const Case& c : cases) {
        for (const char* cache : {"", " --no-cache"}) {
            SCOPED_TRACE(c.options + cache);
            const auto o = launcher_test::run_shell(command + c.options + cache + " | cat");
            ASSERT_EQ(o.status, 0) << o.err;
            EXPECT_EQ(o.out, c.out);
            EXPECT_EQ(o.err, c.err);
            if (!c.hyphen.empty()) {
                std::string back = o.out;
                for (std::size_t at = back.find(c.hyphen); at != std::string::npos;
                     at = back.find(c.hyphen, at)) {
                    back.erase(at, c.hyphen.size());
                }
                EXPECT_EQ(back, text);
            }
        }
    }
}

}  // namespace
