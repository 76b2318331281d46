// UTF-8 to and from the bytes of a PC code page (437 and 850), and the
// case folding the module looks words up with.
#include "host/codepage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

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

}  // namespace
