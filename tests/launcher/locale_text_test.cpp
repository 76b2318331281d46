// The terminal's bytes decoded as the locale has them: an invalid byte is
// kept apart as such and everything after it still arrives.
#include "launcher/locale/locale_text.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/options.h"
#include "support/launcher_support.h"

namespace {

using launcher::decode_reports;
using launcher::TerminalKey;

std::vector<int> bytes(const std::string& text) {
    std::vector<int> reports;
    for (const char c : text) {
        reports.push_back(static_cast<unsigned char>(c));
    }
    return reports;
}

// "a", "U+00E9", "!C3" (an invalid byte), "KEY_LEFT": the keys in short.
std::string shown(const std::vector<TerminalKey>& keys) {
    std::string out;
    char text[32];
    for (const TerminalKey& key : keys) {
        if (key.invalid) {
            std::snprintf(text, sizeof text, "!%02X", key.value);
        } else if (key.is_code) {
            std::snprintf(text, sizeof text, "code %d", key.value);
        } else if (key.value < 0x80) {
            std::snprintf(text, sizeof text, "%c", key.value);
        } else {
            std::snprintf(text, sizeof text, "U+%04X", key.value);
        }
        out += (out.empty() ? "" : " ") + std::string(text);
    }
    return out;
}

TEST(DecodeReports, Utf8WithInvalidBytesAndKeyCodes) {
    struct Case {
        std::vector<int> reports;
        const char* keys;
    };
    std::vector<int> with_code = bytes("a\xc3\xa9");
    with_code.push_back(KEY_LEFT);
    with_code.push_back('b');
    const Case cases[] = {
        {bytes("Caf\xc3\xa9!"), "C a f U+00E9 !"},
        {bytes("\xe2\x95\x94x"), "U+2554 x"},
        // Latin-1 from a terminal set wrong: the byte is invalid, the rest comes
        {bytes("\xe9t\xe9 ok"), "!E9 t !E9   o k"},
        {bytes("\xc3(x"), "!C3 ( x"},
        {bytes("ab\xc3"), "a b !C3"},  // cut off for good
        {with_code, "a U+00E9 code 260 b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(decode_reports(c.reports, true)), c.keys) << c.keys;
    }
    // a long burst (a paste) decoded a character at a time: four-byte
    // characters one after the other, and a cut one at the end
    std::string pasted;
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        pasted += "\xf0\x9f\x98\x80";
        expected += expected.empty() ? "U+1F600" : " U+1F600";
    }
    EXPECT_EQ(shown(decode_reports(bytes(pasted + "\xf0\x9f"), true)), expected + " !F0 !9F");
    EXPECT_TRUE(launcher::ends_in_a_cut_character(bytes("ab\xe2\x95"), true));
    EXPECT_FALSE(launcher::ends_in_a_cut_character(bytes("ab\xe2\x95\x94"), true));
    EXPECT_FALSE(launcher::ends_in_a_cut_character(bytes("ab\x95"), true));
}

TEST(DecodeReports, TheLocalesOwnCharset) {
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    // the C locale's charset is ASCII: a byte above it is no character
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_FALSE(launcher::locale_is_utf8());
    EXPECT_EQ(shown(decode_reports(bytes("Caf\xc3\xa9!"), false)), "C a f !C3 !A9 !");
    // but what comes in there is read as UTF-8, the only charset that keeps ASCII
    EXPECT_TRUE(launcher::input_is_utf8());
    std::string text = "Caf\xc3\xa9";
    std::string error;
    EXPECT_TRUE(launcher::locale_text_to_utf8(text, error));
    EXPECT_EQ(text, "Caf\xc3\xa9");
    launcher::TerminalStyle style;
    launcher::set_locale_glyphs(style, false);
    EXPECT_EQ(style.glyphs['A'], "A");
    EXPECT_EQ(style.glyphs[0x82], "?");  // no form for it in ASCII
    // the arrows of the hint that part of the screen is hidden keep a direction
    EXPECT_EQ(style.glyphs[launcher::hint_glyph::right], ">");
    EXPECT_EQ(style.glyphs[launcher::hint_glyph::up_and_down], "|");
    EXPECT_TRUE(style.single_width[launcher::hint_glyph::left]);

    // through the locale's conversion, UTF-8 decodes as it does directly
    if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) {
        EXPECT_TRUE(launcher::locale_is_utf8());
        EXPECT_EQ(shown(decode_reports(bytes("Caf\xc3\xa9\xff!"), false)), "C a f U+00E9 !FF !");
    }
    std::setlocale(LC_CTYPE, before.c_str());
}

// A Latin-1 locale, made for the test where the C library's locale
// sources are installed: the charset that is neither UTF-8 nor ASCII.
TEST(DecodeReports, ALatin1Locale) {
    launcher_test::ScratchDirectory locales;
    const std::string name = "fr_FR.ISO-8859-1";
    if (launcher_test::run_shell("localedef -i fr_FR -f ISO-8859-1 " +
                                 launcher_test::quoted((locales.path / name).string()))
            .status != 0) {
        GTEST_SKIP() << "localedef cannot make " << name;
    }
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    setenv("LOCPATH", locales.path.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_CTYPE, name.c_str()), nullptr);
    EXPECT_FALSE(launcher::input_is_utf8());
    // keys: Latin-1 bytes; a byte Latin-1 has no character for does not occur
    EXPECT_EQ(shown(decode_reports(bytes("Caf\xe9 \xdf"), launcher::input_is_utf8())),
              "C a f U+00E9   U+00DF");
    // the screen: Latin-1 where it has the glyph, '?' for the rest
    launcher::TerminalStyle style;
    launcher::set_locale_glyphs(style, launcher::locale_is_utf8());
    EXPECT_EQ(style.glyphs[0x82], "\xe9");
    EXPECT_EQ(style.glyphs[0xE1], "\xdf");
    EXPECT_EQ(style.glyphs[0xC9], "?");
    // command-line texts
    const launcher::ParseResult r = launcher::parse_options({"--resident", "description=Caf\xe9"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.resident_settings.description, "Caf\x82");
    std::setlocale(LC_CTYPE, before.c_str());
    unsetenv("LOCPATH");
}

}  // namespace
