// UTF-8 to and from the bytes of the PC's code pages, and the case
// folding the module looks words up with.
#include "host/codepage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using host::code_page_437;

TEST(CodePage, Utf8ToCodePage437) {
    struct Case {
        const char* utf8;
        const char* bytes;
        bool comes_back;  // the bytes shown are the text given
    };
    const Case cases[] = {
        {"plain ASCII", "plain ASCII", true},
        {"Caf\u00e9", "Caf\x82", true},
        {"\u00c7\u00fc\u00ff\u00a0", "\x80\x81\x98\xff", true},  // both ends of the upper half
        {"\u263a\u2302", "\x01\x7f", true},                      // glyphs of control codes and of 7Fh
        {"\u2554\u2550\u2557", "\xc9\xcd\xbb", true},            // box drawing
        {"stra\u03b2e",
         "stra\xe1"
         "e",
         false},  // beta typed for sharp s
        {"", "", true},
    };
    for (const Case& c : cases) {
        std::string out;
        std::string error;
        EXPECT_TRUE(host::utf8_to_code_page(c.utf8, code_page_437(), out, error)) << c.utf8 << ": " << error;
        EXPECT_EQ(out, c.bytes) << c.utf8;
        if (c.comes_back) {
            EXPECT_EQ(host::code_page_to_utf8(c.bytes, code_page_437()), c.utf8);
        }
    }
}

TEST(CodePage, ErrorNamesTheFirstCharacterWithoutAForm) {
    struct Case {
        const char* utf8;
        const char* error;
    };
    const Case cases[] = {
        {"5\u20ac and \u0153", "'\u20ac' (U+20AC) has no code page 437 form"},
        {"Caf\u00c3", "'\u00c3' (U+00C3) has no code page 437 form"},
        {"emoji \U0001F600", "'\U0001F600' (U+1F600) has no code page 437 form"},
        {"Caf\xe9", "byte 0xE9 is not UTF-8"},           // Latin-1, not UTF-8
        {"a\x80", "byte 0x80 is not UTF-8"},             // stray continuation
        {"\xc3", "byte 0xC3 is not UTF-8"},              // cut at the end
        {"\xc0\xaf", "byte 0xC0 is not UTF-8"},          // overlong '/'
        {"\xed\xa0\x80", "byte 0xED is not UTF-8"},      // a surrogate
        {"\xf4\x90\x80\x80", "byte 0xF4 is not UTF-8"},  // beyond U+10FFFF
    };
    for (const Case& c : cases) {
        std::string out;
        std::string error;
        EXPECT_FALSE(host::utf8_to_code_page(c.utf8, code_page_437(), out, error)) << c.utf8;
        EXPECT_EQ(error, c.error) << c.utf8;
    }
}

TEST(CodePage, EveryByteComesBackFromItsGlyph) {
    for (unsigned byte = 1; byte < 256; ++byte) {
        uint8_t back = 0;
        ASSERT_TRUE(host::to_code_page(host::from_code_page(static_cast<uint8_t>(byte), code_page_437()),
                                       code_page_437(), back))
            << byte;
        // below 20h the glyph comes back as the control code it stands for
        EXPECT_EQ(back, byte) << byte;
    }
}

TEST(CodePage, Page850HoldsWesternEuropeBothWays) {
    std::set<char32_t> seen;
    for (unsigned byte = 0x80; byte < 256; ++byte) {
        const char32_t c = host::from_code_page(static_cast<uint8_t>(byte), host::code_page_850());
        EXPECT_TRUE(seen.insert(c).second) << byte;
        uint8_t back = 0;
        // the pilcrow and the section sign are among the control glyphs too:
        // the upper half's byte comes back
        ASSERT_TRUE(host::to_code_page(c, host::code_page_850(), back)) << byte;
        EXPECT_EQ(back, byte);
    }
    struct Case {
        const char* utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {"Grüße",
         "Gr\x81\xE1"
         "e"},
        {"ÈÊÁØ", "\xD4\xD2\xB5\x9D"},
        {"½ ¢ §", "\xAB \xBD \xF5"},
    };
    for (const Case& c : cases) {
        std::string out;
        std::string error;
        EXPECT_TRUE(host::utf8_to_code_page(c.utf8, host::code_page_850(), out, error)) << error;
        EXPECT_EQ(out, c.bytes) << c.utf8;
        EXPECT_EQ(host::code_page_to_utf8(out, host::code_page_850()), c.utf8);
    }
    std::string out;
    std::string error;
    EXPECT_FALSE(host::utf8_to_code_page("\u20ac", host::code_page_850(), out, error));
    EXPECT_EQ(error, "'\u20ac' (U+20AC) has no code page 850 form");
    EXPECT_EQ(host::find_code_page(850), &host::code_page_850());
    EXPECT_EQ(host::find_code_page(1252), nullptr);
}

// The pages beyond 437 and 850, each with a text of its own languages.
TEST(CodePage, EachPageConvertsItsLettersBothWays) {
    struct Case {
        int page;
        const char* utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {852, "Łódź, Ťažký, Őrség, Şţ",
         "\x9D\xA2"
         "d\xAB, \x9B"
         "a\xA7k\xEC, \x8Ars\x82g, \xB8\xEE"},
        {857, "Türkçe: ĞğİıŞş",
         "T\x81rk\x87"
         "e: \xA6\xA7\x98\x8D\x9E\x9F"},
        {866, "Ёлка, Привет, Єє Її Ўў №",
         "\xF0\xAB\xAA\xA0, \x8F\xE0\xA8\xA2\xA5\xE2, \xF2\xF3 \xF4\xF5 \xF6\xF7 \xFC"},
        {737, "Ελληνικά, ΆΏ ώ", "\x84\xA2\xA2\x9E\xA4\xA0\xA1\xE1, \xEA\xF0 \xE9"},
        {869, "Ελληνικά, ΐΰ Ϊ", "\xA8\xE5\xE5\xE1\xE7\xE3\xE4\x9B, \xA1\xFC \x91"},
        {775, "Lietuvių ąčęėįšųūž, Ģ ņ", "Lietuvi\xD6 \xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8, \x95 \xEC"},
        {860, "Portugal: não, põe, ÃÕÊÇ",
         "Portugal: n\x84o, p\x94"
         "e, \x8E\x99\x89\x80"},
        {863, "Québec: ÂÈÊÎÔÛ",
         "Qu\x82"
         "bec: \x84\x91\x92\xA8\x99\x9E"},
        {865, "Ærø, Åse, Øl", "\x92r\x9B, \x8Fse, \x9Dl"},
    };
    for (const Case& c : cases) {
        const host::CodePage* page = host::find_code_page(c.page);
        ASSERT_NE(page, nullptr) << c.page;
        std::string out;
        std::string error;
        EXPECT_TRUE(host::utf8_to_code_page(c.utf8, *page, out, error)) << c.page << ": " << error;
        EXPECT_EQ(out, c.bytes) << c.page;
        EXPECT_EQ(host::code_page_to_utf8(c.bytes, *page), c.utf8) << c.page;
    }
    // Romanian's comma letters take the bytes of the cedilla letters where
    // a page has only those
    std::string romanian;
    std::string error;
    EXPECT_TRUE(host::utf8_to_code_page("ȘșȚț", *host::find_code_page(852), romanian, error)) << error;
    EXPECT_EQ(romanian, "\xB8\xAD\xDD\xEE");
    // a letter of another page's languages is refused by name
    struct Refused {
        int page;
        const char* utf8;
        const char* error;
    };
    const Refused refused[] = {
        {866, "\u0456", "'\u0456' (U+0456) has no code page 866 form"},  // Ukrainian i
        {850, "\u0219", "'\u0219' (U+0219) has no code page 850 form"},  // Romanian s with comma
        {737, "\u00e9", "'\u00e9' (U+00E9) has no code page 737 form"},
        {869, "\u0411", "'\u0411' (U+0411) has no code page 869 form"},
    };
    for (const Refused& r : refused) {
        std::string out;
        std::string error;
        EXPECT_FALSE(host::utf8_to_code_page(r.utf8, *host::find_code_page(r.page), out, error)) << r.page;
        EXPECT_EQ(error, r.error);
    }
}

// Every byte of every page's upper half is a glyph of its own that comes
// back as that byte; a byte the page leaves undefined shows as the
// replacement character, which is no byte's form.
TEST(CodePage, EveryPagesUpperHalfComesBackFromItsGlyphs) {
    const std::set<int> numbers = {437, 850, 852, 857, 866, 737, 869, 775, 860, 863, 865};
    std::set<int> found;
    for (const host::CodePage* page : host::code_pages) {
        found.insert(page->number);
        EXPECT_EQ(host::find_code_page(page->number), page);
        std::set<char32_t> seen;
        int undefined = 0;
        for (unsigned byte = 0x80; byte < 256; ++byte) {
            const char32_t c = host::from_code_page(static_cast<uint8_t>(byte), *page);
            uint8_t back = 0;
            if (c == U'\uFFFD') {
                ++undefined;
                EXPECT_FALSE(host::to_code_page(c, *page, back)) << page->number;
                continue;
            }
            EXPECT_TRUE(seen.insert(c).second) << page->number << " " << byte;
            ASSERT_TRUE(host::to_code_page(c, *page, back)) << page->number << " " << byte;
            EXPECT_EQ(back, byte) << page->number;
        }
        // 869 leaves nine bytes undefined, 857 three
        EXPECT_EQ(undefined, page->number == 869 ? 9 : page->number == 857 ? 3 : 0) << page->number;
    }
    EXPECT_EQ(found, numbers);
}

// The way back is an index made from each page's table: every character
// finds the byte the table itself gives (the highest byte showing it among
// the control codes' glyphs, 7Fh and the upper half), or none.
TEST(CodePage, EveryCharacterComesBackAsTheByteItsTableShowsItBy) {
    const auto by_table = [](char32_t c, const host::CodePage& page, uint8_t& byte) {
        if (c < 0x80) {
            byte = static_cast<uint8_t>(c);
            return true;
        }
        for (unsigned code = 255; code > 0; --code) {
            if ((code < 0x20 || code >= 0x7F) && c != U'\uFFFD' && (*page.glyphs)[code] == c) {
                byte = static_cast<uint8_t>(code);
                return true;
            }
        }
        return false;
    };
    std::vector<char32_t> characters;
    for (char32_t c = 0; c < 0x3000; ++c) {
        characters.push_back(c);
    }
    for (const char32_t c : {U'\uFFFD', U'\uFFFF', U'\U0001F600', U'\U0010FFFF'}) {
        characters.push_back(c);
    }
    for (const host::CodePage* page : host::code_pages) {
        int found = 0;
        for (const char32_t c : characters) {
            uint8_t expected = 0;
            uint8_t byte = 0;
            bool shown = by_table(c, *page, expected);
            // the two stand-ins: beta for the sharp s, Romanian's comma letters
            if (!shown && c == U'\u03B2' && (*page->glyphs)[0xE1] == U'\u00DF') {
                shown = true;
                expected = 0xE1;
            } else if (!shown && host::cedilla_for(c) != 0) {
                shown = by_table(host::cedilla_for(c), *page, expected);
            }
            ASSERT_EQ(host::to_code_page(c, *page, byte), shown) << page->number << " U+" << std::hex << +c;
            if (shown) {
                ASSERT_EQ(byte, expected) << page->number << " U+" << std::hex << +c;
                found += c >= 0x80 ? 1 : 0;
            }
        }
        // the upper half's glyphs, the control codes' and 7Fh's, less those shown twice
        EXPECT_GT(found, 140) << page->number;
    }
    uint8_t byte = 0;
    ASSERT_TRUE(host::to_code_page(U'\u00B6', *host::find_code_page(850), byte));
    EXPECT_EQ(byte, 0xF4);  // shown by 14h and by F4h
}

TEST(CodePage, CapitalsFoldToTheirSmallLettersWithinTheCodePage) {
    const auto fold437 = host::fold_table(host::code_page_437());
    const auto fold850 = host::fold_table(host::code_page_850());
    EXPECT_EQ(fold437['A'], 'a');
    EXPECT_EQ(fold437[0x8E], 0x84);  // Ä
    EXPECT_EQ(fold437[0xE1], 0xE1);  // ß has no capital
    EXPECT_EQ(fold437['-'], '-');
    EXPECT_EQ(fold850[0xD4], 0x8A);  // È
    EXPECT_EQ(fold850[0x9D], 0x9B);  // Ø
    EXPECT_EQ(fold850[0xE8], 0xE7);  // Þ
    EXPECT_EQ(fold850[0x9E], 0x9E);  // the multiplication sign is no letter
    EXPECT_EQ(fold850[0xD5], 0xD5);  // the dotless i stays itself
}

// Each page folds the capitals of its own script, and only where the small
// letter is on the page too; folding once is folding for good, and keeps
// the letter.
TEST(CodePage, EveryPageFoldsTheCapitalsOfItsScript) {
    struct Case {
        int page;
        uint8_t capital;
        uint8_t small;
    };
    const Case cases[] = {
        {852, 0x9D, 0x88},  // Ł ł
        {852, 0xB8, 0xAD},  // Ş ş
        {857, 0x98, 'i'},   // İ i
        {857, 0x8D, 0x8D},  // the dotless i has no capital of its own
        {866, 0x9F, 0xEF},  // Я я
        {866, 0xF0, 0xF1},  // Ё ё
        {737, 0x91, 0xA9},  // Σ σ
        {737, 0xEA, 0xE1},  // Ά ά
        {737, 0xAA, 0xAA},  // the final sigma stays
        {869, 0x91, 0xA0},  // Ϊ ϊ
        {869, 0x86, 0x9B},  // Ά ά
        {775, 0xB5, 0xD0},  // Ą ą
        {775, 0xAD, 0x88},  // Ł ł
        {437, 0xE4, 0xE4},  // code page 437's Sigma is a sign
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::fold_table(*host::find_code_page(c.page))[c.capital], c.small)
            << c.page << " " << static_cast<int>(c.capital);
    }
    for (const host::CodePage* page : host::code_pages) {
        const auto fold = host::fold_table(*page);
        int folded = 0;
        for (unsigned byte = 1; byte < 256; ++byte) {
            const uint8_t small = fold[byte];
            EXPECT_EQ(fold[small], small) << page->number << " " << byte;
            if (small != byte) {
                ++folded;
                // the capital of the small letter is the letter folded (the
                // dotted capital I folds to i, whose capital is I)
                const char32_t capital = host::text_character(*page, static_cast<uint8_t>(byte));
                EXPECT_EQ(host::upper_case(host::text_character(*page, small)),
                          capital == U'\u0130' ? U'I' : capital)
                    << page->number << " " << byte;
            }
        }
        EXPECT_GE(folded, 26) << page->number;
    }
}

}  // namespace
