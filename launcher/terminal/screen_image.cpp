// The text screen as a copy and as text, and SGR (CSI ... m) for an
// attribute's colours: 30-37/40-47, 90-97 for bright foregrounds on terminals with 16
// colours, bold where there are only 8, and 1/4/5/7/8 for the monochrome
// mode's intensity, underline, blink, reverse and invisible attributes.
#include "launcher/terminal/screen_image.h"

#include "host/codepage.h"
#include "vpc/machine.h"

namespace launcher {

using host::append_utf8;

namespace {

constexpr int rows = vpc::screen_rows;
constexpr int columns = vpc::screen_columns;

// An attribute byte splits into blink (bit 7), background (bits 4 to 6) and foreground (bits 0 to
// 3, bit 3 being intensity): 0x9F is a blinking bright white, foreground 15, on background 1.
constexpr uint8_t foreground_mask = 0x0F;
constexpr uint8_t colour_mask = 0x07;
constexpr uint8_t intensity_bit = 0x08;
constexpr uint8_t blink_bit = 0x80;
constexpr int background_shift = 4;

// PC colour order (blue, green, cyan, red, ...) to ANSI order (red, green,
// yellow, blue, ...).
constexpr int ansi_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int sgr_bold = 1;
constexpr int sgr_underline = 4;
constexpr int sgr_blink = 5;
constexpr int sgr_reverse = 7;
constexpr int sgr_conceal = 8;
constexpr int sgr_foreground = 30;
constexpr int sgr_background = 40;
constexpr int sgr_bright_foreground = 90;

// Compared with the terminal's colour count: 16 or more gets the bright foreground numbers, 8 to
// 15 gets bold instead, and fewer, such as the 0 set for NO_COLOR, gets no colour numbers.
constexpr int full_colours = 16;
constexpr int basic_colours = 8;

// the cursor's cell height in scan lines: 8 in colour modes, 14 on the
// monochrome adapter
constexpr int colour_cell_lines = 8;
constexpr int monochrome_cell_lines = 14;
constexpr uint8_t scan_line_mask = 0x1F;

// The separator goes in front, which works because attribute_sequence has already written the
// leading 0.
void append_parameter(std::string& out, int value) {
    out += ';';
    out += std::to_string(value);
}

void append_cell(std::string& out, const host::CodePage& page, uint8_t character) {
    append_utf8(out, host::from_code_page(character, page));
}

}  // namespace

// A number that find_code_page does not know falls back to code page 437, so callers need no check
// of their own.
const host::CodePage& screen_code_page(const ScreenImage& screen) {
    const host::CodePage* page = host::find_code_page(screen.code_page);
    return page != nullptr ? *page : host::code_page_437();
}

ScreenImage capture_screen(const vpc::Machine& machine) {
    ScreenImage s;
    for (int cell = 0; cell < rows * columns; ++cell) {
        // Each cell takes two bytes, the character and then its attribute: cell 3 is read from
        // offsets 6 and 7.
        const auto offset = static_cast<uint16_t>(cell * 2);
        s.characters[cell] = machine.memory.read8(vpc::text_segment, offset);
        s.attributes[cell] = machine.memory.read8(vpc::text_segment, static_cast<uint16_t>(offset + 1));
    }
    // The cursor is copied without a range check; follow_view and compose_frame clamp it before
    // they use it.
    s.cursor_row = machine.video.cursor_row;
    s.cursor_column = machine.video.cursor_column;
    s.cursor_start = machine.video.cursor_start;
    s.cursor_end = machine.video.cursor_end;
    s.mode = machine.video.mode;
    s.code_page = machine.options.code_page;
    return s;
}

// Attributes are ignored, so coloured blanks at a row's end are dropped too. A blank row still
// gives its newline, which keeps line numbers equal to screen rows.
std::string screen_text(const ScreenImage& screen) {
    std::string out;
    for (int row = 0; row < rows; ++row) {
        int end = columns;
        while (end > 0 && (screen.character(row, end - 1) == ' ' || screen.character(row, end - 1) == 0)) {
            --end;
        }
        for (int column = 0; column < end; ++column) {
            append_cell(out, screen_code_page(screen), screen.character(row, column));
        }
        out += '\n';
    }
    out += "cursor " + std::to_string(screen.cursor_row) + ' ' + std::to_string(screen.cursor_column) + '\n';
    return out;
}

CursorShape cursor_shape(const ScreenImage& screen) {
    // Tested on the whole byte first, since the scan line mask below would otherwise leave a start
    // line that looks valid.
    if ((screen.cursor_start & vpc::cursor_off_bit) != 0) {
        return CursorShape::hidden;
    }
    const int lines = screen.mode == vpc::monochrome_mode ? monochrome_cell_lines : colour_cell_lines;
    const int start = screen.cursor_start & scan_line_mask;
    // Only the start line decides: in a colour mode 6 is not below 4, so it is an underline, while
    // 0 gives a block. In monochrome the limit is 7.
    return start < lines / 2 ? CursorShape::block : CursorShape::underline;
}

// Starting with 0 resets earlier attributes, so each sequence is complete in itself and two can be
// compared as strings. With 16 colours 0x1E gives 0;93;44, with 8 it gives 0;1;33;44.
std::string attribute_sequence(uint8_t attribute, uint8_t mode, int colours) {
    std::string out = "\x1b[0";
    const int foreground = attribute & foreground_mask;
    const int background = (attribute >> background_shift) & colour_mask;
    const bool bright = (attribute & intensity_bit) != 0;
    if ((attribute & blink_bit) != 0) {
        append_parameter(out, sgr_blink);
    }
    if (mode == vpc::monochrome_mode) {
        // Intensity is left out of the comparison, so 0x09 is underlined like 0x01 and gets bold
        // as well.
        const int colour = foreground & colour_mask;
        if (colour == 0 && background == 0) {
            append_parameter(out, sgr_conceal);
        } else if (colour == 0 && background == colour_mask) {
            append_parameter(out, sgr_reverse);
        } else if (colour == 1 && background == 0) {
            append_parameter(out, sgr_underline);
        }
        if (bright) {
            append_parameter(out, sgr_bold);
        }
    } else if (colours >= full_colours) {
        // Without the intensity bit the foreground is below 8 already, so it indexes the table
        // unmasked.
        append_parameter(out, bright ? sgr_bright_foreground + ansi_colour[foreground & colour_mask]
                                     : sgr_foreground + ansi_colour[foreground]);
        append_parameter(out, sgr_background + ansi_colour[background]);
    } else if (colours >= basic_colours) {
        if (bright) {
            append_parameter(out, sgr_bold);
        }
        append_parameter(out, sgr_foreground + ansi_colour[foreground & colour_mask]);
        append_parameter(out, sgr_background + ansi_colour[background]);
    } else {
        if (bright) {
            append_parameter(out, sgr_bold);
        }
        // With no colours to send, a background other than black shows as reverse and the
        // foreground number is lost: 0x1F becomes 0;1;7.
        if (background != 0) {
            append_parameter(out, sgr_reverse);
        }
    }
    return out + 'm';
}

}  // namespace launcher
