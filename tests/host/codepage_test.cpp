// Code pages 437 and 850 both ways, UTF-8, and the case folding the module
// looks words up with.
#include "host/codepage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(CodePage, EveryByteComesBackFromItsCharacter) {
    for (const host::CodePage* page : {&host::code_page_437, &host::code_page_850}) {
        std::set<char32_t> seen;
        // 850's pilcrow and section sign are in its upper half and among
        // the control graphics: the upper half's come back
        for (unsigned code = 255; code > (page->number == 850 ? 0x1F : 0); --code) {
            const char32_t c = host::text_character(*page, static_cast<uint8_t>(code));
            EXPECT_TRUE(seen.insert(c).second) << page->number << " " << code;
            uint8_t back = 0;
            ASSERT_TRUE(host::from_unicode(*page, c, back)) << page->number << " " << code;
            EXPECT_EQ(back, code) << page->number;
        }
    }
}

TEST(CodePage, TextConvertsBothWaysAndNamesWhatIsMissing) {
    struct Case {
        int page;
        const char* utf8;
        host::Conversion result;
        std::string bytes;
        char32_t missing;
    };
    const Case cases[] = {
        {437, "Grüße", host::Conversion::done,
         "Gr\x81\xE1"
         "e",
         0},
        {850, "Grüße", host::Conversion::done,
         "Gr\x81\xE1"
         "e",
         0},
        {850, "ÈÊÁØ", host::Conversion::done, "\xD4\xD2\xB5\x9D", 0},
        {437, "ÈÊ", host::Conversion::missing, "", U'\u00C8'},
        {850, "½ ¢", host::Conversion::done, "\xAB \xBD", 0},
        {850, "€", host::Conversion::missing, "", U'\u20AC'},
        {437, "\xC3", host::Conversion::malformed, "", 0},          // cut short
        {437, "\xC0\xAF", host::Conversion::malformed, "", 0},      // overlong
        {437, "\xED\xA0\x80", host::Conversion::malformed, "", 0},  // a surrogate
    };
    for (const Case& c : cases) {
        const host::CodePage& page = *host::find_code_page(c.page);
        std::string bytes;
        char32_t missing = 0;
        EXPECT_EQ(host::from_utf8(page, c.utf8, bytes, &missing), c.result) << c.page << " " << c.utf8;
        if (c.result == host::Conversion::done) {
            EXPECT_EQ(bytes, c.bytes) << c.utf8;
            EXPECT_EQ(host::to_utf8(page, bytes), c.utf8);
        }
        EXPECT_EQ(missing, c.missing) << c.utf8;
    }
    EXPECT_EQ(host::find_code_page(1252), nullptr);
}

TEST(CodePage, CapitalsFoldToTheirSmallLettersWithinTheCodePage) {
    const auto fold437 = host::fold_table(host::code_page_437);
    const auto fold850 = host::fold_table(host::code_page_850);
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
