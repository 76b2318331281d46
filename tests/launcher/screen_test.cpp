// The screen copy as text: code page 437 glyphs, attributes as colours,
// the cursor's place and shape.
#include <gtest/gtest.h>

#include <string>

#include "host/cp437.h"
#include "launcher/terminal/screen_image.h"
#include "support/screen_image_support.h"
#include "vpc/machine.h"

namespace {

using launcher::CursorShape;
using launcher::ScreenImage;

using launcher_test::put;

// Checks chosen bytes against their Unicode characters, then sends the upper half of the table
// there and back.
TEST(CodePage437, GraphicsAndWayBack) {
    EXPECT_EQ(host::cp437_to_unicode(0x01), U'\u263A');
    EXPECT_EQ(host::cp437_to_unicode(0x10), U'\u25BA');
    EXPECT_EQ(host::cp437_to_unicode(0x11), U'\u25C4');
    EXPECT_EQ(host::cp437_to_unicode(0x7F), U'\u2302');
    EXPECT_EQ(host::cp437_to_unicode(0x82), U'\u00E9');
    EXPECT_EQ(host::cp437_to_unicode(0xB3), U'\u2502');
    EXPECT_EQ(host::cp437_to_unicode(0xDB), U'\u2588');
    // 0xFF becomes a no-break space, not U+0020, which lets it find its way back to its own byte
    // in the loop below.
    EXPECT_EQ(host::cp437_to_unicode(0xFF), U'\u00A0');
    EXPECT_EQ(host::cp437_to_unicode(0x00), U' ');
    // every glyph above ASCII leads back to its byte, and no two share one
    for (int b = 0x80; b <= 0xFF; ++b) {
        // The counter is an int because a uint8_t would wrap from 0xFF to 0 and the loop would
        // never end.
        uint8_t back = 0;
        ASSERT_TRUE(host::unicode_to_cp437(host::cp437_to_unicode(static_cast<uint8_t>(b)), back)) << b;
        EXPECT_EQ(back, b);
    }
    uint8_t byte = 0;
    EXPECT_FALSE(host::unicode_to_cp437(U'\u20AC', byte));
}

TEST(ScreenText, RowsWithoutTrailingBlanksThenCursor) {
    ScreenImage s;
    // Leading blanks count and trailing ones do not: the row comes out as two spaces and "Hi".
    put(s, 0, 2, "Hi  ");
    put(s, 3, 0, "\x10 caf\x82 \xB3");
    // Cells are stored row by row, so the index is row * 80 + column; this one is 1999, the last
    // of the 25 rows.
    s.characters[24 * 80 + 79] = 0x01;
    s.characters[5 * 80 + 10] = 0x00;  // a NUL cell is blank
    s.cursor_row = 12;
    s.cursor_column = 34;
    const std::string text = launcher::screen_text(s);
    // Row 0 ends with the first newline, rows 1 and 2 are the two empty lines, and row 3 holds the
    // glyphs.
    std::string expected = "  Hi\n\n\n\u25BA caf\u00E9 \u2502\n";
    for (int row = 4; row < 24; ++row) {
        expected += '\n';
    }
    // The 79 blanks stay because a glyph follows them. The cursor line gives row and column
    // counted from 0.
    expected += std::string(79, ' ') + "\u263A\ncursor 12 34\n";
    EXPECT_EQ(text, expected);
}

TEST(ScreenText, CapturesTheMachinesScreenAndCursor) {
    vpc::Machine m;
    // A text cell takes two bytes, the character and then its attribute, so row 2, column 5 is at
    // offset (2 * 80 + 5) * 2 = 330.
    m.memory.write8(vpc::text_segment, (2 * 80 + 5) * 2, 'Q');
    m.video.cursor_row = 2;
    m.video.cursor_column = 6;
    const ScreenImage s = launcher::capture_screen(m);
    EXPECT_EQ(s.character(2, 5), 'Q');
    EXPECT_EQ(s.cursor_row, 2);
    EXPECT_EQ(s.cursor_column, 6);
}

TEST(CursorShape, FromTheBiosScanLines) {
    struct Case {
        uint8_t mode, start, end;
        CursorShape shape;
    };
    const Case cases[] = {
        {3, 6, 7, CursorShape::underline},   {3, 0, 7, CursorShape::block},
        {3, 0x20, 0, CursorShape::hidden},   {3, 0x26, 7, CursorShape::hidden},
        {7, 11, 12, CursorShape::underline}, {7, 0, 13, CursorShape::block},
        {7, 6, 13, CursorShape::block},
    };
    for (const Case& c : cases) {
        ScreenImage s;
        s.mode = c.mode;
        s.cursor_start = c.start;
        s.cursor_end = c.end;
        // The casts print numbers; a uint8_t would be streamed as a character.
        EXPECT_EQ(launcher::cursor_shape(s), c.shape)
            << int(c.mode) << ' ' << int(c.start) << ' ' << int(c.end);
    }
}

TEST(Attributes, ColoursIntensityBlinkAndMonochrome) {
    struct Case {
        uint8_t attribute, mode;
        int colours;
        const char* sgr;
    };
    // The low four bits are the foreground, the next three the background, and bit 7 blinks. The
    // PC and the terminal number colours differently: 0x1E has background 1, blue, sent as 44, and
    // foreground 14, bright 6, sent as 93. With 8 colours the brightness turns into bold, 1;33.
    // Mode 7 sends no colours even where 16 are available.
    const Case cases[] = {
        {0x07, 3, 16, "\x1b[0;37;40m"},    // light grey on black
        {0x1E, 3, 256, "\x1b[0;93;44m"},   // yellow on blue
        {0x4F, 3, 16, "\x1b[0;97;41m"},    // white on red
        {0x02, 3, 16, "\x1b[0;32;40m"},    // green
        {0x03, 3, 16, "\x1b[0;36;40m"},    // cyan
        {0x06, 3, 16, "\x1b[0;33;40m"},    // brown
        {0x8C, 3, 16, "\x1b[0;5;91;40m"},  // blinking light red
        {0x1E, 3, 8, "\x1b[0;1;33;44m"},   // 8 colours: bright as bold
        {0x70, 3, 0, "\x1b[0;7m"},         // no colours: a background as reverse
        {0x07, 7, 16, "\x1b[0m"},          // monochrome: normal
        {0x0F, 7, 16, "\x1b[0;1m"},        // intense
        {0x01, 7, 16, "\x1b[0;4m"},        // underline
        {0x70, 7, 16, "\x1b[0;7m"},        // reverse
        {0x00, 7, 16, "\x1b[0;8m"},        // invisible
    };
    for (const Case& c : cases) {
        EXPECT_EQ(launcher::attribute_sequence(c.attribute, c.mode, c.colours), c.sgr)
            << std::hex << int(c.attribute) << " mode " << int(c.mode) << " colours " << std::dec
            << c.colours;
    }
}

}  // namespace
