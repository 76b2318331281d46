// The screen copy as text and as terminal output: code page 437 glyphs,
// changed cells only, attributes, cursor place and shape.
#include <gtest/gtest.h>

#include <string>

#include "host/cp437.h"
#include "launcher/screen_image.h"
#include "vpc/machine.h"

namespace {

using launcher::CursorShape;
using launcher::ScreenImage;
using launcher::TerminalStyle;

void put(ScreenImage& s, int row, int column, const std::string& text, uint8_t attribute = 0x07) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        s.characters[row * 80 + column + static_cast<int>(i)] = static_cast<uint8_t>(text[i]);
        s.attributes[row * 80 + column + static_cast<int>(i)] = attribute;
    }
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

TEST(CodePage437, GraphicsAndWayBack) {
    EXPECT_EQ(host::cp437_to_unicode(0x01), U'\u263A');
    EXPECT_EQ(host::cp437_to_unicode(0x10), U'\u25BA');
    EXPECT_EQ(host::cp437_to_unicode(0x11), U'\u25C4');
    EXPECT_EQ(host::cp437_to_unicode(0x7F), U'\u2302');
    EXPECT_EQ(host::cp437_to_unicode(0x82), U'\u00E9');
    EXPECT_EQ(host::cp437_to_unicode(0xB3), U'\u2502');
    EXPECT_EQ(host::cp437_to_unicode(0xDB), U'\u2588');
    EXPECT_EQ(host::cp437_to_unicode(0xFF), U'\u00A0');
    EXPECT_EQ(host::cp437_to_unicode(0x00), U' ');
    // every glyph above ASCII leads back to its byte, and no two share one
    for (int b = 0x80; b <= 0xFF; ++b) {
        uint8_t back = 0;
        ASSERT_TRUE(host::unicode_to_cp437(host::cp437_to_unicode(static_cast<uint8_t>(b)), back)) << b;
        EXPECT_EQ(back, b);
    }
    uint8_t byte = 0;
    EXPECT_FALSE(host::unicode_to_cp437(U'\u20AC', byte));
}

TEST(ScreenText, RowsWithoutTrailingBlanksThenCursor) {
    ScreenImage s;
    put(s, 0, 2, "Hi  ");
    put(s, 3, 0, "\x10 caf\x82 \xB3");
    s.characters[24 * 80 + 79] = 0x01;
    s.characters[5 * 80 + 10] = 0x00;  // a NUL cell is blank
    s.cursor_row = 12;
    s.cursor_column = 34;
    const std::string text = launcher::screen_text(s);
    std::string expected = "  Hi\n\n\n\u25BA caf\u00E9 \u2502\n";
    for (int row = 4; row < 24; ++row) {
        expected += '\n';
    }
    expected += std::string(79, ' ') + "\u263A\ncursor 12 34\n";
    EXPECT_EQ(text, expected);
}

TEST(ScreenText, CapturesTheMachinesScreenAndCursor) {
    vpc::Machine m;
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

TEST(RenderUpdate, FullDrawThenOnlyWhatChanged) {
    const TerminalStyle style;
    ScreenImage first;
    put(first, 10, 10, "Word to hyphenate: ");
    first.cursor_row = 10;
    first.cursor_column = 29;

    // nothing known: clear, every row positioned, the cursor placed and shaped
    const std::string full = launcher::render_update(nullptr, first, style);
    EXPECT_EQ(full.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_NE(full.find("\x1b[" + std::to_string(row) + ";1H"), std::string::npos) << row;
    }
    EXPECT_NE(full.find("Word to hyphenate: "), std::string::npos);
    EXPECT_NE(full.find(style.underline_cursor + style.show_cursor), std::string::npos);
    EXPECT_EQ(full.substr(full.size() - 8), "\x1b[11;30H");

    // the same screen again: nothing at all
    EXPECT_EQ(launcher::render_update(&first, first, style), "");

    // one character typed: that cell and the cursor, nothing else
    ScreenImage typed = first;
    put(typed, 10, 29, "h");
    typed.cursor_column = 30;
    EXPECT_EQ(launcher::render_update(&first, typed, style), "\x1b[11;30H\x1b[0;37;40mh\x1b[11;31H");

    // only the cursor moved
    ScreenImage moved = typed;
    moved.cursor_column = 20;
    EXPECT_EQ(launcher::render_update(&typed, moved, style), "\x1b[11;21H");
}

TEST(RenderUpdate, RunsColoursAndCursorShape) {
    const TerminalStyle style;
    ScreenImage before;
    ScreenImage after = before;
    // close changes share one run; a far one gets its own position
    put(after, 2, 3, "a");
    put(after, 2, 6, "b");
    put(after, 2, 40, "c", 0x1E);
    put(after, 2, 41, "d", 0x1E);
    put(after, 5, 0, "\x01");
    const std::string out = launcher::render_update(&before, after, style);
    EXPECT_NE(out.find("\x1b[3;4H\x1b[0;37;40ma  b"), std::string::npos) << out;
    EXPECT_NE(out.find("\x1b[3;41H\x1b[0;93;44mcd"), std::string::npos) << out;
    EXPECT_NE(out.find("\x1b[6;1H\x1b[0;37;40m\u263A"), std::string::npos) << out;
    EXPECT_EQ(count(out, "H"), 4u);  // three runs and the cursor
    EXPECT_EQ(count(out, "\x1b[0;37;40m"), 2u);

    // the cursor turned off, then into a block
    ScreenImage hidden = after;
    hidden.cursor_start = 0x20;
    EXPECT_EQ(launcher::render_update(&after, hidden, style), style.hide_cursor);
    ScreenImage block = hidden;
    block.cursor_start = 0;
    EXPECT_EQ(launcher::render_update(&hidden, block, style), style.block_cursor + style.show_cursor);
}

}  // namespace
