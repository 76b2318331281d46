// A language's word characters from a small pattern file: the letters of
// its alphabet that the code page shows as well as its patterns' letters,
// and for a language in another script its patterns' letters alone.
#include "host/language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/dos_languages.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path dir;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "language_test.XXXXXX").string();
        dir = mkdtemp(pattern.data());
    }
    ~Scratch() { fs::remove_all(dir); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

// The word characters of the pattern file name holding text, in page, as
// UTF-8.
std::string word_characters(const std::string& name, const std::string& text, int page) {
    Scratch scratch;
    const fs::path file = scratch.dir / name;
    std::ofstream(file, std::ios::binary) << text;
    host::LanguageFacts facts;
    std::string error;
    EXPECT_TRUE(host::read_language(file.string(), facts, error)) << error;
    const host::CodePage& code_page = *host::find_code_page(page);
    std::string bytes;
    for (uint8_t c : host::language_settings(facts, code_page).characters) {
        bytes.push_back(static_cast<char>(c));
    }
    return host::code_page_to_utf8(bytes, code_page);
}

const std::string ascii = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// every Latin letter the code page shows, beyond ASCII, in its order
const std::string latin_437 = "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜáíóúñÑß";
const std::string latin_850 = "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜøØáíóúñÑÁÂÀãÃðÐÊËÈıÍÎÏÌÓßÔÒõÕþÞÚÛÙýÝ";

TEST(Language, WordCharactersAreTheAlphabetsAndThePatternsLetters) {
    struct Case {
        const char* file;
        std::string text;
        int page;
        std::string characters;  // in the code page's order
    };
    const Case cases[] = {
        // a language in the Latin alphabet takes every Latin letter the
        // code page shows (loan words, names), capitals included
        {"hyph_es_ES.dic", "UTF-8\n1ba\n1ñe\n", 850, "-" + ascii + latin_850},
        {"hyph_it_IT.dic", "UTF-8\n1ba\n", 437, "'-" + ascii + latin_437},
        {"hyph_sv_SE.dic", "ISO8859-1\n1b\xfc\n", 850, "-" + ascii + latin_850},
        {"mine.dic", "UTF-8\n1bé\n", 437, "-" + ascii + latin_437},
        // Cyrillic patterns: their letters alone (none of them in 437)
        {"hyph_ru_RU.dic", "UTF-8\n1ба\n1a\n", 437, "-Aa"},
        // a pattern's sign that 437 shows among its control codes (the
        // section sign at 15h) is no word character
        {"mine.dic", "ISO8859-1\nae\xa7r\n", 437, "-" + ascii + latin_437},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(word_characters(c.file, c.text, c.page), c.characters) << c.file;
    }
}

// Every character of the patterns beyond ASCII is one the language's words
// hold (so a code page without it refuses the language), but for the
// ligatures and the l with a middle dot that some files add patterns for.
TEST(Language, ThePatternsLettersIncludeEveryAlphabetButTypedForms) {
    Scratch scratch;
    const fs::path file = scratch.dir / "hyph_xx.dic";
    std::ofstream(file, std::ios::binary) << "UTF-8\n1ła\n1бa\nं1k\nl·1l\n1ﬁ\n1ŀl\n2’\n";
    host::LanguageFacts facts;
    std::string error;
    ASSERT_TRUE(host::read_language(file.string(), facts, error)) << error;
    for (const char32_t c : U"ł·бं") {
        if (c != 0) {
            EXPECT_NE(facts.letters.find(c), std::u32string::npos) << static_cast<unsigned>(c);
        }
    }
    for (const char32_t c : U"ﬁŀ’") {
        if (c != 0) {
            EXPECT_EQ(facts.letters.find(c), std::u32string::npos) << static_cast<unsigned>(c);
        }
    }
    EXPECT_TRUE(facts.apostrophe);
}

// Patterns in each kind of encoding: one byte a character (read through a
// table), UTF-8, and one of several bytes a character (through iconv); a
// pattern that is not in the encoding is named by its line.
TEST(Language, PatternsAreDecodedInTheEncodingTheirFirstLineNames) {
    struct Case {
        const char* encoding;
        std::string patterns;
        std::u32string letters;  // among the letters found; empty: refused
        const char* line;        // the line named when refused
    };
    const Case cases[] = {
        {"ISO8859-2", "1\xb1\n", U"\u0104\u0105", nullptr},            // ą and its capital
        {"KOI8-R", "% a comment\n1\xc1\n", U"\u0410\u0430", nullptr},  // а
        {"UTF-8", "1\xc3\xb1\n", U"\u00d1\u00f1", nullptr},            // ñ
        {"EUC-KR", "1\xb0\xa1\n", U"\uac00", nullptr},                 // 가
        {"ISO8859-7", "ab1\n1\xff\n", U"", ":3:"},                     // no character there
        {"UTF-8", "a1\n\n1\xc3(\n", U"", ":4:"},                       // a cut sequence
        {"EUC-KR", "1a\n1\xb0\n", U"", ":3:"},                         // a cut sequence
        {"NO-SUCH-ENCODING", "1a\n1\xe9\n", U"", ":3:"},               // ASCII passes
    };
    for (const Case& c : cases) {
        const std::string text = std::string(c.encoding) + "\n" + c.patterns;
        host::LanguageFacts facts;
        std::string error;
        const bool read = host::read_language_text("mine.dic", text, facts, error);
        if (c.line == nullptr) {
            ASSERT_TRUE(read) << c.encoding << ": " << error;
            for (const char32_t letter : c.letters) {
                EXPECT_NE(facts.letters.find(letter), std::u32string::npos)
                    << c.encoding << " " << static_cast<unsigned>(letter);
            }
        } else {
            EXPECT_FALSE(read) << c.encoding;
            EXPECT_NE(error.find(std::string("mine.dic") + c.line), std::string::npos)
                << c.encoding << ": " << error;
        }
    }
}

TEST(Language, LatinAlphabetsTakeTheirCapitalsBeyondLatin1) {
    const std::u32string polish = host::latin_alphabet("pl-PL");
    for (const char32_t c : U"ąĄłŁńŃźŹżŻ") {
        if (c != 0) {
            EXPECT_NE(polish.find(c), std::u32string::npos) << static_cast<unsigned>(c);
        }
    }
    EXPECT_NE(host::latin_alphabet("ro").find(U'Ș'), std::u32string::npos);
    // the sharp s has no capital of its own
    EXPECT_EQ(host::latin_alphabet("de").size(), 52u + 7u);
}

}  // namespace

namespace {

// The dictionary's description names the language the file's name gives,
// and a file the user built (no language in its name) by its name alone.
TEST(Language, DescriptionNamesTheLanguageOrTheFile) {
    const std::pair<const char*, const char*> cases[] = {
        {"hyph_sv_SE.dic", "Swedish hyphenation dictionary (hyph_sv_SE)"},
        {"boundary.dic", "Hyphenation dictionary (boundary)"},
    };
    for (const auto& [name, description] : cases) {
        Scratch scratch;
        const fs::path file = scratch.dir / name;
        std::ofstream(file, std::ios::binary) << "UTF-8\n1ba\n";
        host::LanguageFacts facts;
        std::string error;
        ASSERT_TRUE(host::read_language(file.string(), facts, error)) << error;
        EXPECT_EQ(host::language_settings(facts, host::code_page_437()).description, description) << name;
    }
}

}  // namespace

namespace {

// Each language of the DOS table: its code page shows every letter of its
// installed patterns (Greek's page but two rare ones), and its code finds
// it, bare or with the region.
TEST(Language, TheDosTablesCodePageShowsEachLanguagesLetters) {
    int read = 0;
    for (const host::DosLanguage& language : host::dos_languages) {
        EXPECT_EQ(host::find_dos_language(language.code), &language);
        const std::string path = std::string("/usr/share/hyphen/hyph_") + language.file + ".dic";
        if (!fs::exists(path)) {
            continue;
        }
        host::LanguageFacts facts;
        std::string error;
        ASSERT_TRUE(host::read_language(path, facts, error)) << error;
        const host::CodePage* page = host::find_code_page(language.code_page);
        ASSERT_NE(page, nullptr) << language.code;
        std::u32string lacking;
        for (const char32_t c : facts.letters) {
            uint8_t byte = 0;
            if (!host::to_code_page(c, *page, byte) && c != U'\u1E9E') {
                lacking.push_back(c);
            }
        }
        // Greek's page lacks its two rarest letters, Hungarian's the foreign
        // letters of a few of its patterns (those patterns stay out on DOS)
        const std::u32string allowed = std::string(language.code) == "el-GR"   ? U"ΐΰ"
                                       : std::string(language.code) == "hu-HU" ? U"ÀÈÑÕØàèñõø"
                                                                               : U"";
        std::string shown;
        for (const char32_t c : lacking) {
            host::append_utf8(shown, c);
        }
        EXPECT_TRUE(lacking == allowed) << language.code << " lacks " << shown;
        ++read;
    }
    EXPECT_GT(read, 0);
    EXPECT_EQ(host::find_dos_language("PL"), host::find_dos_language("pl_PL"));
    EXPECT_EQ(host::find_dos_language("sr"), nullptr);  // only its Latin letters are listed
    EXPECT_EQ(host::find_dos_language("xx-YY"), nullptr);
}

}  // namespace
