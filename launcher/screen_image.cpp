// The text screen as a copy, as text, and as terminal output. Output uses
// CSI row;column H to position, CSI 2J to clear and SGR (CSI ... m) for
// colours: 30-37/40-47, 90-97 for bright foregrounds on terminals with 16
// colours, bold where there are only 8, and 1/4/5/7/8 for the monochrome
// mode's intensity, underline, blink, reverse and invisible attributes.
#include "launcher/screen_image.h"

#include "host/codepage.h"
#include "vpc/machine.h"

namespace launcher {

using host::append_utf8;

namespace {

// Copies the PC's text screen out of the machine and turns the copy into plain text or into
// terminal sequences. capture_screen takes characters, attributes, cursor, mode and code page
// together, so the other functions work from a ScreenImage and need no machine. render_update
// compares two such images, writes the stretches of cells that differ through attribute_sequence
// and append_cell, and then sets the cursor. It keeps no state between calls: the caller passes
// the image the terminal shows now, or null to have everything drawn.
constexpr int rows = vpc::screen_rows;
constexpr int columns = vpc::screen_columns;

// An attribute byte holds the foreground colour in bits 0 to 2, intensity in bit 3, the background
// in bits 4 to 6 and blink in bit 7. 0x1E is therefore colour 6, bright, on background 1.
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

constexpr int full_colours = 16;
constexpr int basic_colours = 8;

// unchanged cells between two changed ones that are cheaper to write again
// than to skip with a position sequence
constexpr int merge_gap = 4;

// the cursor's cell height in scan lines: 8 in colour modes, 14 on the
// monochrome adapter
constexpr int colour_cell_lines = 8;
constexpr int monochrome_cell_lines = 14;
constexpr uint8_t scan_line_mask = 0x1F;

// The semicolon comes first because each sequence already opens with the parameter 0.
void append_parameter(std::string& out, int value) {
    out += ';';
    out += std::to_string(value);
}

// Rows and columns count from 0 here and from 1 on the terminal: row 0, column 0 becomes CSI 1;1H.
void append_position(std::string& out, int row, int column) {
    out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

void append_cell(std::string& out, const host::CodePage& page, uint8_t character) {
    append_utf8(out, host::from_code_page(character, page));
}

// A number that names no known page falls back to code page 437, so there is always a page to draw
// with.
const host::CodePage& page_of(const ScreenImage& screen) {
    const host::CodePage* page = host::find_code_page(screen.code_page);
    return page != nullptr ? *page : host::code_page_437();
}

}  // namespace

ScreenImage capture_screen(const vpc::Machine& machine) {
    ScreenImage s;
    for (int cell = 0; cell < rows * columns; ++cell) {
        // Text memory holds two bytes a cell, the character and then its attribute: cell 5 lies at
        // offsets 10 and 11.
        const auto offset = static_cast<uint16_t>(cell * 2);
        s.characters[cell] = machine.memory.read8(vpc::text_segment, offset);
        s.attributes[cell] = machine.memory.read8(vpc::text_segment, static_cast<uint16_t>(offset + 1));
    }
    s.cursor_row = machine.video.cursor_row;
    s.cursor_column = machine.video.cursor_column;
    s.cursor_start = machine.video.cursor_start;
    s.cursor_end = machine.video.cursor_end;
    s.mode = machine.video.mode;
    s.code_page = machine.options.code_page;
    return s;
}

std::string screen_text(const ScreenImage& screen) {
    std::string out;
    for (int row = 0; row < rows; ++row) {
        int end = columns;
        // Blank cells at the end of a row are dropped by character alone, whatever their colours;
        // NUL counts as blank like the space. A row with nothing else still gives an empty line,
        // so line numbers match screen rows.
        while (end > 0 && (screen.character(row, end - 1) == ' ' || screen.character(row, end - 1) == 0)) {
            --end;
        }
        for (int column = 0; column < end; ++column) {
            append_cell(out, page_of(screen), screen.character(row, column));
        }
        out += '\n';
    }
    // The cursor is written as the machine counts it, from 0, unlike the positions sent to a
    // terminal.
    out += "cursor " + std::to_string(screen.cursor_row) + ' ' + std::to_string(screen.cursor_column) + '\n';
    return out;
}

CursorShape cursor_shape(const ScreenImage& screen) {
    if ((screen.cursor_start & vpc::cursor_off_bit) != 0) {
        return CursorShape::hidden;
    }
    const int lines = screen.mode == vpc::monochrome_mode ? monochrome_cell_lines : colour_cell_lines;
    const int start = screen.cursor_start & scan_line_mask;
    return start < lines / 2 ? CursorShape::block : CursorShape::underline;
}

std::string attribute_sequence(uint8_t attribute, uint8_t mode, int colours) {
    // Opening with 0 resets what came before, so each sequence is complete and may follow any
    // other.
    std::string out = "\x1b[0";
    const int foreground = attribute & foreground_mask;
    const int background = (attribute >> background_shift) & colour_mask;
    const bool bright = (attribute & intensity_bit) != 0;
    if ((attribute & blink_bit) != 0) {
        append_parameter(out, sgr_blink);
    }
    if (mode == vpc::monochrome_mode) {
        // Intensity is masked off, so it does not affect which case is chosen: 0x01 gives 0;4 and
        // 0x09 gives 0;4;1. Pairs that match none of the cases are shown as normal text.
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
        // Bright colours have their own range and need the intensity bit removed for the table;
        // without that bit foreground is already below 8. 0x1E gives 0;93;44.
        append_parameter(out, bright ? sgr_bright_foreground + ansi_colour[foreground & colour_mask]
                                     : sgr_foreground + ansi_colour[foreground]);
        append_parameter(out, sgr_background + ansi_colour[background]);
    } else if (colours >= basic_colours) {
        // With 8 colours bold stands in for brightness, so 0x1E gives 0;1;33;44.
        if (bright) {
            append_parameter(out, sgr_bold);
        }
        append_parameter(out, sgr_foreground + ansi_colour[foreground & colour_mask]);
        append_parameter(out, sgr_background + ansi_colour[background]);
    } else {
        if (bright) {
            append_parameter(out, sgr_bold);
        }
        // Without colours, a background other than black can only be told apart by reversing the
        // cell.
        if (background != 0) {
            append_parameter(out, sgr_reverse);
        }
    }
    return out + 'm';
}

std::string render_update(const ScreenImage* previous, const ScreenImage& next, const TerminalStyle& style) {
    std::string out;
    if (previous == nullptr) {
        // The reset precedes the clearing because many terminals erase with the current background
        // colour.
        out += "\x1b[0m\x1b[H\x1b[2J";
    }
    // No attribute byte equals -1, so the first cell drawn in a call sends its colours whatever an
    // earlier call left behind.
    int current_attribute = -1;  // what the terminal's SGR state is now
    bool drawn = false;
    for (int row = 0; row < rows; ++row) {
        const auto changed = [&](int column) {
            return previous == nullptr || previous->character(row, column) != next.character(row, column) ||
                   previous->attribute(row, column) != next.attribute(row, column);
        };
        int column = 0;
        while (column < columns) {
            if (!changed(column)) {
                ++column;
                continue;
            }
            // a run: changed cells, with short stretches of unchanged ones
            int end = column + 1;
            // end stays just past the last changed cell while probe looks ahead. Changes at
            // columns 10 and 14 make one run, with three unchanged cells written again; at 10 and
            // 15 they make two. Runs stop at the row's end, so drawing does not depend on how the
            // terminal wraps.
            for (int probe = end; probe < columns && probe - end < merge_gap; ++probe) {
                if (changed(probe)) {
                    end = probe + 1;
                }
            }
            append_position(out, row, column);
            for (int c = column; c < end; ++c) {
                const uint8_t attribute = next.attribute(row, c);
                if (attribute != current_attribute) {
                    out += attribute_sequence(attribute, next.mode, style.colours);
                    current_attribute = attribute;
                }
                append_cell(out, page_of(next), next.character(row, c));
            }
            drawn = true;
            column = end;
        }
    }
    const CursorShape shape = cursor_shape(next);
    // Compares shapes, not scan lines, so a cursor program that changes the lines but not the
    // resulting shape sends nothing.
    if (previous == nullptr || cursor_shape(*previous) != shape) {
        switch (shape) {
        case CursorShape::hidden: out += style.hide_cursor; break;
        case CursorShape::underline: out += style.underline_cursor + style.show_cursor; break;
        case CursorShape::block: out += style.block_cursor + style.show_cursor; break;
        }
    }
    // Drawing moves the terminal's own cursor along, so it must be put back even when the PC's
    // cursor stayed where it was. With no cell, shape or position changed the result is empty.
    if (drawn || previous == nullptr || previous->cursor_row != next.cursor_row ||
        previous->cursor_column != next.cursor_column) {
        // A cursor beyond the screen is held at the last row or column, so that the position sent
        // always lies on the drawn area.
        const int row = next.cursor_row < rows ? next.cursor_row : rows - 1;
        const int column = next.cursor_column < columns ? next.cursor_column : columns - 1;
        append_position(out, row, column);
    }
    return out;
}

}  // namespace launcher
