// Video BIOS, INT 10h, on display page 0 of an 80x25 text screen:
// 01h set cursor type, 02h set cursor position, 03h read cursor position
// and type, 06h/07h scroll window up/down (AL = 0 blanks it), 08h read
// character and attribute at the cursor, 09h write character and attribute
// CX times, 0Eh teletype output, 0Fh read video mode. Other pages are
// accepted and ignored; other functions do nothing.
#include <cstring>

#include "vpc/machine.h"

namespace vpc {

namespace {

namespace fn = platform::video_function;

constexpr uint8_t blank = ' ';

void put_cell(Machine& m, uint32_t offset, uint8_t character, uint8_t attribute) {
    if (offset + 1 < screen_bytes) {
        m.memory.write8(text_segment, static_cast<uint16_t>(offset), character);
        m.memory.write8(text_segment, static_cast<uint16_t>(offset + 1), attribute);
    }
}

uint8_t attribute_at(const Machine& m, uint32_t offset) {
    return offset + 1 < screen_bytes ? m.memory.read8(text_segment, static_cast<uint16_t>(offset + 1))
                                     : default_attribute;
}

// Blanks the cells of bytes bytes at to with attribute, a cell as one
// word, so that the loop fills a vector at a time.
void blank_cells(uint8_t* to, std::size_t bytes, uint8_t attribute) {
    const uint8_t cell_bytes[2] = {blank, attribute};
    uint16_t cell = 0;
    std::memcpy(&cell, cell_bytes, sizeof cell);
    for (std::size_t at = 0; at < bytes; at += sizeof cell) {
        std::memcpy(to + at, &cell, sizeof cell);
    }
}

// Kept out of line: the per-key calls (cursor, teletype) stay short.
[[gnu::noinline]] void scroll(Machine& m, bool up, uint8_t lines, uint8_t attribute, int top, int left,
                              int bottom, int right) {
    if (bottom >= screen_rows) {
        bottom = screen_rows - 1;
    }
    if (right >= screen_columns) {
        right = screen_columns - 1;
    }
    if (top > bottom || left > right) {
        return;
    }
    const int height = bottom - top + 1;
    const int count = (lines == 0 || lines >= height) ? height : lines;
    uint8_t* const screen = m.memory.run(text_segment, 0, screen_bytes);
    const auto cells_at = [screen, left](int row) {
        return screen + cell_offset(static_cast<uint32_t>(row), static_cast<uint32_t>(left));
    };
    const std::size_t run_bytes = static_cast<std::size_t>(right - left + 1) * 2;
    if (left == 0 && right == screen_columns - 1) {
        // rows as wide as the screen follow one another: the rows kept move
        // in one go, the new ones are blanked in one go
        const std::size_t kept = static_cast<std::size_t>(height - count) * run_bytes;
        const std::size_t blanked = static_cast<std::size_t>(count) * run_bytes;
        if (kept > 0) {  // none when the window is blanked
            std::memmove(up ? cells_at(top) : cells_at(top + count),
                         up ? cells_at(top + count) : cells_at(top), kept);
        }
        blank_cells(up ? cells_at(bottom - count + 1) : cells_at(top), blanked, attribute);
        ++m.video.generation;
        return;
    }
    // each row of the window is one run of cells in screen memory
    for (int i = 0; i < height; ++i) {
        const int row = up ? top + i : bottom - i;
        uint8_t* to = cells_at(row);
        if (i < height - count) {
            std::memmove(to, cells_at(up ? row + count : row - count), run_bytes);
        } else {
            blank_cells(to, run_bytes, attribute);
        }
    }
    ++m.video.generation;
}

}  // namespace

// The functions called less often than the cursor is set (out of line, so
// that setting the cursor pays nothing for them).
[[gnu::noinline]] void video_service_seldom(Machine& m, Registers& regs) {
    VideoState& v = m.video;
    switch (regs.ah()) {
    case fn::set_cursor_type:
        v.cursor_start = regs.ch();
        v.cursor_end = regs.cl();
        ++v.generation;
        break;
    case fn::read_cursor:
        regs.ax = 0;
        regs.set_ch(v.cursor_start);
        regs.set_cl(v.cursor_end);
        regs.set_dh(v.cursor_row);
        regs.set_dl(v.cursor_column);
        break;
    case fn::scroll_up:
    case fn::scroll_down:
        scroll(m, regs.ah() == fn::scroll_up, regs.al(), regs.bh(), regs.ch(), regs.cl(), regs.dh(),
               regs.dl());
        break;
    case fn::read_char_attr: {
        const uint32_t at = cell_offset(v.cursor_row, v.cursor_column);
        regs.set_al(at + 1 < screen_bytes ? m.memory.read8(text_segment, static_cast<uint16_t>(at)) : 0);
        regs.set_ah(attribute_at(m, at));
        break;
    }
    case fn::write_char_attr: {
        const uint32_t at = cell_offset(v.cursor_row, v.cursor_column);
        for (uint32_t i = 0; i < regs.cx; ++i) {
            put_cell(m, at + 2 * i, regs.al(), regs.bl());
        }
        ++v.generation;
        break;
    }
    case fn::teletype: video_teletype(m, regs.al()); break;
    case fn::get_mode:
        regs.set_al(v.mode);
        regs.set_ah(screen_columns);
        regs.set_bh(0);
        break;
    default: break;
    }
}

void video_service(Machine& m, Registers& regs) { video_service_inline(m, regs); }

[[gnu::noinline]] void video_teletype(Machine& m, uint8_t character) {
    VideoState& v = m.video;
    uint32_t row = v.cursor_row;
    uint32_t column = v.cursor_column;
    switch (character) {
    case bell: ++v.bells; return;
    case backspace:
        if (column > 0) {
            --column;
        }
        break;
    case carriage_return: column = 0; break;
    case line_feed: ++row; break;
    default: {
        // the character goes in, the cell keeps its attribute
        const uint32_t at = cell_offset(row, column);
        if (at + 1 < screen_bytes) {
            m.memory.write8(text_segment, static_cast<uint16_t>(at), character);
        }
        if (++column >= screen_columns) {
            column = 0;
            ++row;
        }
        break;
    }
    }
    if (row >= screen_rows) {
        // the new line takes the attribute found at the cursor
        const uint8_t attribute =
            attribute_at(m, cell_offset(screen_rows - 1, column < screen_columns ? column : 0));
        scroll(m, true, 1, attribute, 0, 0, screen_rows - 1, screen_columns - 1);
        row = screen_rows - 1;
    }
    v.cursor_row = static_cast<uint8_t>(row);
    v.cursor_column = static_cast<uint8_t>(column);
    ++v.generation;
}

void video_teletype_text(Machine& m, const uint8_t* characters, std::size_t count) {
    VideoState& v = m.video;
    uint8_t* screen = m.memory.run(text_segment, 0, screen_bytes);
    std::size_t i = 0;
    while (i < count) {
        if (v.cursor_row < screen_rows) {
            // what video_teletype does for each plain character short of the
            // row's last column: the character in, the attribute kept; the
            // cursor and the count of changes kept in locals meanwhile
            const uint32_t column = v.cursor_column;
            // the characters that fit before the row's last column
            const std::size_t fit = column + 1 < screen_columns ? screen_columns - 1 - column : 0;
            const std::size_t most = count - i < fit ? count - i : fit;
            const uint8_t* const from = characters + i;
            uint8_t* const to = screen + cell_offset(v.cursor_row, column);
            std::size_t n = 0;
            while (n < most && !teletype_acts(from[n])) {
                to[cell_offset(0, static_cast<uint32_t>(n))] = from[n];
                ++n;
            }
            v.cursor_column = static_cast<uint8_t>(column + n);
            v.generation += static_cast<uint32_t>(n);
            i += n;
            if (i == count) {
                return;
            }
        }
        video_teletype(m, characters[i++]);
    }
}

void video_reset(Machine& m) {
    for (uint32_t at = 0; at < screen_bytes; at += 2) {
        put_cell(m, at, blank, default_attribute);
    }
    m.video.cursor_row = 0;
    m.video.cursor_column = 0;
    ++m.video.generation;
}

void install_video_bios(Machine& machine) {
    video_reset(machine);
    machine.install_builtin_service(video_interrupt, video_service);
}

}  // namespace vpc
