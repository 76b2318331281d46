// The view, the frame and the renderer. Output: CSI row;column H to place
// the cursor, CR, BS, CSI n C and CSI n D to move it along a row, whichever
// is shortest; CSI 2J to clear; SGR (CSI 0;... m, from attribute_sequence)
// for colours, sent only when the next cell needs other colours than the
// terminal has set.
#include "launcher/terminal/terminal_frame.h"

#include "host/codepage.h"

namespace launcher {

namespace {

constexpr int screen_rows = vpc::screen_rows;
constexpr int screen_columns = vpc::screen_columns;
constexpr uint8_t blank = ' ';
constexpr uint8_t null_character = 0;
// What a cleared cell is taken to hold when a whole frame is drawn.
constexpr uint8_t clear_attribute = vpc::default_attribute;
constexpr const char* sgr_reset = "\x1b[0m";
constexpr const char* clear_sequence = "\x1b[H\x1b[2J";
constexpr const char* backspace = "\b";
constexpr const char* carriage_return = "\r";

bool is_blank(uint8_t character) { return character == blank || character == null_character; }

int clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// Without an earlier screen a row counts as changed when it holds any text. With one, a change of
// attribute alone is enough.
bool row_changed(const ScreenImage& screen, const ScreenImage* before, int row) {
    for (int column = 0; column < screen_columns; ++column) {
        if (before == nullptr ? !is_blank(screen.character(row, column))
                              : before->character(row, column) != screen.character(row, column) ||
                                    before->attribute(row, column) != screen.attribute(row, column)) {
            return true;
        }
    }
    return false;
}

std::string decimal(int value) { return std::to_string(value); }

// The shortest way from the known cursor to (row, column).
void move_to(std::string& out, TerminalState& state, int row, int column) {
    // A row or column of -1 in the state means the position is unknown. It matches no real cell,
    // so the absolute form below is then used.
    if (state.cursor_row == row && state.cursor_column == column) {
        return;
    }
    // The absolute form is the one to beat, and it wins ties. Going from column 7 to 9 in row 4,
    // it is 7 bytes (row 5, column 10), while moving 2 to the right takes 4.
    std::string best = "\x1b[" + decimal(row + 1) + ';' + decimal(column + 1) + 'H';
    if (state.cursor_row == row && state.cursor_column >= 0) {
        const int step = column - state.cursor_column;
        std::string along;
        if (column == 0) {
            along = carriage_return;
        } else if (step == -1) {
            along = backspace;
        } else {
            along = "\x1b[" + decimal(step < 0 ? -step : step) + (step < 0 ? 'D' : 'C');
        }
        if (along.size() < best.size()) {
            best = along;
        }
    }
    out += best;
    state.cursor_row = row;
    state.cursor_column = column;
}

// Sequences for every attribute in the frame's mode.
struct Colours {
    // Indexed by attribute byte. Comparing these strings rather than the bytes avoids sending
    // colours again for attributes that look alike, such as 0x02 and 0x07 in monochrome.
    std::array<std::string, 256> sgr;
    Colours(uint8_t mode, int colours) {
        for (unsigned a = 0; a < sgr.size(); ++a) {
            sgr[a] = attribute_sequence(static_cast<uint8_t>(a), mode, colours);
        }
    }
};

void write_cell(std::string& out, TerminalState& state, const Frame& frame, const Colours& colours,
                const TerminalStyle& style, int row, int column) {
    const Cell cell = frame.at(row, column);
    move_to(out, state, row, column);
    // A negative attribute means the terminal's colours are unknown, so they are sent. The test
    // must come first, because the value is used as an index next.
    if (state.attribute < 0 ||
        colours.sgr[static_cast<std::size_t>(state.attribute)] != colours.sgr[cell.attribute]) {
        out += colours.sgr[cell.attribute];
    }
    state.attribute = cell.attribute;
    out += style.glyphs[cell.character];
    // The terminal's width counts here, not the frame's: on a terminal wider than the PC's screen,
    // the frame's last column causes no wrap and the cursor stays known.
    if (style.single_width[cell.character] && column + 1 < frame.terminal_columns) {
        ++state.cursor_column;
    } else {
        // pending wrap at the last column, or a glyph of unknown width
        state.cursor_row = -1;
        state.cursor_column = -1;
    }
}

}  // namespace

// Moves the previous view only as far as needed. The top is settled before the left edge, because
// the sideways step looks only at rows that are in view.
View follow_view(View previous, int rows, int columns, const ScreenImage& screen, const ScreenImage* before) {
    View view = previous;
    const int cursor_row = clamp(screen.cursor_row, 0, screen_rows - 1);
    const int cursor_column = clamp(screen.cursor_column, 0, screen_columns - 1);
    if (rows >= screen_rows) {
        view.top = 0;
    } else {
        // The range starts at the cursor's row and grows to take in the changed rows, so the
        // cursor stays in view whatever else was written.
        int first = cursor_row;
        int last = cursor_row;
        for (int row = 0; row < screen_rows; ++row) {
            if (row_changed(screen, before, row)) {
                first = row < first ? row : first;
                last = row > last ? row : last;
            }
        }
        if (last - first >= rows) {
            // not all of it fits: the cursor's row is what matters
            first = cursor_row;
            last = cursor_row;
        }
        if (first < view.top) {
            view.top = first;
        }
        // With 10 rows, top at 0 and changes down to row 12, top becomes 3 and rows 3 to 12 show.
        if (last >= view.top + rows) {
            view.top = last - rows + 1;
        }
        // Also corrects a top kept from a smaller terminal: 15 becomes 5 once 20 of the 25 rows
        // fit.
        view.top = clamp(view.top, 0, screen_rows - rows);
    }
    if (columns >= screen_columns) {
        view.left = 0;
    } else if (cursor_column < view.left || cursor_column >= view.left + columns) {
        // Goes back to the left edge when the cursor fits there, else puts the cursor near the
        // middle: column 50 on a 40 column terminal asks for left 30.
        view.left =
            cursor_column < columns ? 0 : clamp(cursor_column - columns / 2, 0, screen_columns - columns);
    }
    if (columns < screen_columns && before != nullptr) {
        // the text of the other rows just written (a result below the
        // field) is panned to beside the cursor when both fit; the
        // cursor's own row, typed along, keeps the steps above
        int first = cursor_column;
        int last = cursor_column;
        for (int row = view.top; row < view.top + rows && row < screen_rows; ++row) {
            if (row == cursor_row || !row_changed(screen, before, row)) {
                continue;
            }
            // Measures all the text of a changed row, not just the changed cells; a row that was
            // blanked adds nothing.
            for (int column = 0; column < screen_columns; ++column) {
                if (!is_blank(screen.character(row, column))) {
                    first = column < first ? column : first;
                    last = column > last ? column : last;
                }
            }
        }
        // the last column is kept free: the corner's hint may sit there
        if (last - first < columns - 1) {
            // With 40 columns, left at 0 and text up to column 60, left becomes 22, which puts
            // column 60 in the last place but one.
            if (last >= view.left + columns - 1) {
                view.left = last - columns + 2;
            }
            // Cannot push the far end out of view, since the span was found to fit.
            if (first < view.left) {
                view.left = first;
            }
        }
    }
    return view;
}

// Rows and columns must be at least 1, which measure() in terminal.cpp sees to: the clamps and the
// hint's place use the frame's size less one.
Frame compose_frame(const ScreenImage& screen, View view, int rows, int columns) {
    Frame frame;
    frame.rows = rows < screen_rows ? rows : screen_rows;
    frame.columns = columns < screen_columns ? columns : screen_columns;
    frame.terminal_columns = columns;
    frame.cells.resize(static_cast<std::size_t>(frame.rows) * static_cast<std::size_t>(frame.columns));
    bool above = false;
    bool below = false;
    bool left = false;
    bool right = false;
    // Walks the whole PC screen and not just the view, because text outside the view decides which
    // hint is shown.
    for (int row = 0; row < screen_rows; ++row) {
        for (int column = 0; column < screen_columns; ++column) {
            const int r = row - view.top;
            const int c = column - view.left;
            if (r >= 0 && r < frame.rows && c >= 0 && c < frame.columns) {
                frame.at(r, c) = {screen.character(row, column), screen.attribute(row, column)};
            } else if (!is_blank(screen.character(row, column))) {
                // One cell can set two flags: text past the lower right corner counts as both
                // below and right.
                above = above || r < 0;
                below = below || r >= frame.rows;
                left = left || c < 0;
                right = right || c >= frame.columns;
            }
        }
    }
    frame.cursor_row = clamp(screen.cursor_row - view.top, 0, frame.rows - 1);
    frame.cursor_column = clamp(screen.cursor_column - view.left, 0, frame.columns - 1);
    frame.shape = cursor_shape(screen);
    frame.mode = screen.mode;
    if (above || below || left || right) {
        // Sideways hints win over vertical ones, so text hidden both below and to the right shows
        // only the right hint.
        const uint8_t glyph = left && right    ? hint_glyph::sideways
                              : right          ? hint_glyph::right
                              : left           ? hint_glyph::left
                              : above && below ? hint_glyph::up_and_down
                              : below          ? hint_glyph::down
                                               : hint_glyph::up;
        const bool cursor_there =
            frame.cursor_row == frame.rows - 1 && frame.cursor_column == frame.columns - 1;
        // The hint replaces the PC's character in the bottom right corner, or in the top right one
        // when the cursor is at the bottom right.
        frame.at(cursor_there ? 0 : frame.rows - 1, frame.columns - 1) = {glyph, hint_attribute};
    }
    return frame;
}

TerminalStyle::TerminalStyle() {
    const host::CodePage code_page = host::code_page_437();
    for (unsigned byte = 0; byte < glyphs.size(); ++byte) {
        // append_utf8 adds to the string, so this counts on the glyphs being empty at the start.
        host::append_utf8(glyphs[byte], host::from_code_page(static_cast<uint8_t>(byte), code_page));
        single_width[byte] = true;
    }
}

// Updates state as if the returned text had reached the terminal. The caller must write all of it,
// in order, or later frames are compared with something the terminal does not show.
std::string render_frame(TerminalState& state, const Frame& next, const TerminalStyle& style) {
    const Colours colours(next.mode, style.colours);
    std::string out;
    // Cells can be compared only between frames of the same size and mode. A caller forces a full
    // redraw by clearing drawn, as draw() does for a repaint.
    const bool whole = !state.drawn || state.shown.rows != next.rows || state.shown.columns != next.columns ||
                       state.shown.mode != next.mode;
    // after a clear, blank cells already look like the PC's blank ones when
    // the clear paints the colours set, or when those are the terminal's own
    bool blanks_match = false;
    if (whole) {
        // Such a terminal fills erased cells with the current background, so the colours must be
        // set before the clear.
        if (style.erase_with_colour) {
            out += colours.sgr[clear_attribute];
            blanks_match = true;
        } else {
            out += sgr_reset;
            blanks_match = colours.sgr[clear_attribute] == sgr_reset;
        }
        out += clear_sequence;
        // When blanks do not match, -1 makes the first cell written send its colours.
        state.attribute = blanks_match ? clear_attribute : -1;
        // The clear sequence homes the cursor first, so its position is known again.
        state.cursor_row = 0;
        state.cursor_column = 0;
        state.shape_known = false;
    }
    const auto looks_new = [&](int row, int column) {
        const Cell cell = next.at(row, column);
        // For a whole redraw the old frame is not read, as it may be smaller than this one.
        const Cell old = whole ? Cell{blank, clear_attribute} : state.shown.at(row, column);
        if (whole && !blanks_match) {
            return true;
        }
        // Compares what would be sent, so a changed byte with the same glyph and colours is not
        // written again.
        return style.glyphs[old.character] != style.glyphs[cell.character] ||
               colours.sgr[old.attribute] != colours.sgr[cell.attribute];
    };
    for (int row = 0; row < next.rows; ++row) {
        for (int column = 0; column < next.columns; ++column) {
            if (!looks_new(row, column)) {
                continue;
            }
            // unchanged cells up to here, when they are shorter to write
            // again than a move over them
            if (state.cursor_row == row && state.cursor_column >= 0 && state.cursor_column < column) {
                std::string again;
                bool plain = true;
                for (int c = state.cursor_column; c < column && plain; ++c) {
                    const Cell cell = next.at(row, c);
                    // A gap is rewritten only if its cells all use the colours already set and
                    // have glyphs of known width; otherwise the cursor's column would no longer be
                    // certain.
                    plain = state.attribute >= 0 &&
                            colours.sgr[cell.attribute] ==
                                colours.sgr[static_cast<std::size_t>(state.attribute)] &&
                            style.single_width[cell.character];
                    again += style.glyphs[cell.character];
                }
                // A move is three bytes plus the digits of its distance. Two ASCII cells (2 bytes
                // against 4) are written again, four are skipped with a move.
                const std::size_t move = 3 + decimal(column - state.cursor_column).size();
                if (plain && again.size() < move) {
                    out += again;
                    state.cursor_column = column;
                }
            }
            write_cell(out, state, next, colours, style, row, column);
        }
    }
    if (!state.shape_known || state.shape != next.shape) {
        switch (next.shape) {
        case CursorShape::hidden: out += style.hide_cursor; break;
        // The cursor may have been hidden before, so both visible shapes also send the string that
        // shows it.
        case CursorShape::underline: out += style.underline_cursor + style.show_cursor; break;
        case CursorShape::block: out += style.block_cursor + style.show_cursor; break;
        }
    }
    state.shape_known = true;
    state.shape = next.shape;
    // Comes last because writing cells moves the cursor.
    move_to(out, state, next.cursor_row, next.cursor_column);
    state.shown = next;
    state.drawn = true;
    return out;
}

}  // namespace launcher
