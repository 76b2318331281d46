// USDICT.DH2: the hyphenation module's helper for patterns in the wide
// layout (compounds in two levels, tries beyond 64 KiB). The module loads
// it with INT 21h 4B03h into memory of its own when the patterns it is to
// load are wide, and far-calls its entry at offset 0 with the function in
// CX and a request at ES:BX (wide_helper/wide_helper.h). The patterns are
// kept in extended memory through the XMS driver and read back through a
// small cache of blocks in this image.
//
//   1  load: the path at the request's far pointer; AX = how the patterns
//      stand (the module's function 3 answers); the request gets the
//      patterns' left and right minimum, and their case folding is copied
//      to the request's table
//   0  points: the word at the request's far pointer and its limits; its
//      points (one byte per letter) written back; AX = 1, or 0 when the
//      word is too long
//   4  finish: gives the extended memory back
//
// INT 21h: 3Dh open, 3Eh close, 3Fh read, 42h seek, 48h/49h memory.
// INT 2Fh AX=4300h/4310h: the XMS driver and its far entry; XMS 09h
// allocate, 0Ah free, 0Bh move.
#include "wide_helper/wide_helper.h"

#include <cstdint>

#include "common/crc_run.h"
#include "common/dos_read.h"
#include "common/far_entry.h"
#include "common/real_mode.h"
#include "contracts/module.h"
#include "engine/liang.h"
#include "wide_helper/line_cache.h"

namespace {

using real_mode::file_size;
using real_mode::peek;
using real_mode::peek16;
using real_mode::poke;

namespace exchange = contracts::module;

using real_mode::chunk_paragraphs;
using real_mode::dos_allocate;
using real_mode::dos_chunk;
using real_mode::dos_close;
using real_mode::dos_open_read;

constexpr uint16_t xms_installed = 0x4300;
constexpr uint8_t xms_present = 0x80;
constexpr uint16_t xms_entry_query = 0x4310;
constexpr uint8_t xms_allocate = 0x09;
constexpr uint8_t xms_free = 0x0A;
constexpr uint8_t xms_move = 0x0B;
constexpr uint16_t kilobyte_shift = 10;

using line_cache::line_count;
using line_cache::line_shift;
using line_cache::line_size;

// XMS function 0Bh's parameter block
struct Move {
    uint32_t length;  // even
    uint16_t source_handle;
    uint32_t source_offset;  // with handle 0: segment:offset
    uint16_t destination_handle;
    uint32_t destination_offset;
} __attribute__((packed));
static_assert(sizeof(Move) == 16);

struct Levels {
    liang::Patterns patterns;
    bool loaded;
    uint16_t handle;            // the extended memory block
    uint32_t tags[line_count];  // 1 + the block in each line, 0 for none
    uint8_t lines[line_count][line_size];
    uint8_t fold[liang::fold_table_size];
    uint8_t word[liang::longest_word];
    uint8_t points[liang::longest_word];
    char path[wide_helper::path_size];
};

}  // namespace

extern "C" {
Levels state;
line_cache::Recent line_cache_recent;
Move xms_block;
uint16_t xms_far[2];  // offset, segment
uint16_t xms_ax;      // in: AH the function; out: AX
uint16_t xms_dx;
void xms_call();
}

asm(R"(
    .text
    .globl xms_call
xms_call:
    pushal
    movw xms_ax, %ax
    movw xms_dx, %dx
    movw $xms_block, %si
    lcallw *xms_far
    movw %ax, %cs:xms_ax
    movw %dx, %cs:xms_dx
    popal
    retl
)");

namespace {

bool xms(uint8_t function, uint16_t dx) {
    xms_ax = static_cast<uint16_t>(function << 8);
    xms_dx = dx;
    xms_call();
    return xms_ax == 1;
}

// The XMS driver's far entry into xms_far; false without one.
bool find_xms() {
    uint16_t ax = xms_installed;
    asm volatile("int $0x2F" : "+a"(ax) : : "cc", "memory");
    if ((ax & 0xFF) != xms_present) {
        return false;
    }
    uint16_t es = 0;
    uint16_t bx = 0;
    ax = xms_entry_query;
    asm volatile("pushw %%es\n\tint $0x2F\n\tmovw %%es, %1\n\tpopw %%es"
                 : "+a"(ax), "=r"(es), "=b"(bx)
                 :
                 : "cc", "memory");
    xms_far[0] = bx;
    xms_far[1] = es;
    return true;
}

// Moves count bytes (even) between conventional memory at segment:offset
// and the extended block at at.
bool move(bool to_extended, uint16_t segment, uint16_t offset, uint32_t at, uint32_t count) {
    const uint32_t conventional = (uint32_t{segment} << 16) | offset;
    xms_block.length = count;
    xms_block.source_handle = to_extended ? 0 : state.handle;
    xms_block.source_offset = to_extended ? conventional : at;
    xms_block.destination_handle = to_extended ? state.handle : 0;
    xms_block.destination_offset = to_extended ? at : conventional;
    return xms(xms_move, 0);
}

}  // namespace

// The byte at offset of the file (line_cache.h: the engine looks at the
// line read last itself).
uint8_t line_cache_fetch(uint32_t offset) {
    const uint32_t block = offset >> line_shift;
    const auto line = static_cast<uint16_t>(block % line_count);
    if (state.tags[line] != block + 1) {
        // a block that runs past the file stays inside the block of whole
        // kilobytes that holds it
        if (!move(false, real_mode::code_segment(), real_mode::near_offset(state.lines[line]),
                  block << line_shift, line_size)) {
            return 0;
        }
        state.tags[line] = block + 1;
    }
    line_cache_recent = line_cache::Recent{block + 1, state.lines[line]};
    return state.lines[line][offset & (line_size - 1)];
}

namespace {

uint8_t fetch_cached(const liang::Patterns&, uint32_t offset) { return liang::fetch_direct(offset); }

// Copies the file at handle (size bytes) into the extended block, through
// a buffer of conventional memory, and takes its checksum (every byte but
// the checksum's own four) on the way into sum; false when a read or a
// move fails.
bool copy_file(uint16_t handle, uint32_t size, uint16_t& state_code, uint32_t& sum) {
    bool carry = false;
    // the checksum's tables, then the buffer
    const uint16_t tables =
        real_mode::dos(dos_allocate, crc_run::crc_tables_paragraphs + chunk_paragraphs, 0, 0, carry);
    if (carry) {
        state_code = exchange::patterns_no_memory;
        return false;
    }
    crc_run::make_tables(tables);
    const auto buffer = static_cast<uint16_t>(tables + crc_run::crc_tables_paragraphs);
    uint32_t crc = liang::crc_start;
    bool good = true;
    for (uint32_t done = 0; good && done < size; done += dos_chunk) {
        const uint32_t left = size - done;
        const uint16_t count = left < dos_chunk ? static_cast<uint16_t>(left) : dos_chunk;
        good = dos_read_far(handle, buffer, count) == count &&
               move(true, buffer, 0, done, (uint32_t{count} + 1) & ~uint32_t{1});
        // the first read holds the header, and the checksum's place in it
        uint16_t from = 0;
        if (done == 0) {
            crc = crc_run::update(crc, tables, buffer, 0, liang::header_checksum);
            from = liang::header_checksum + liang::checksum_size;
        }
        crc = crc_run::update(crc, tables, buffer, from, static_cast<uint16_t>(count - from));
    }
    sum = liang::crc_finish(crc);
    asm volatile("pushw %%es\n\tmovw %w0, %%es\n\tmovb $0x49, %%ah\n\tint $0x21\n\tpopw %%es"
                 :
                 : "r"(tables)
                 : "ax", "cc", "memory");
    state_code = good ? exchange::patterns_loaded : exchange::patterns_unreadable;
    return good;
}

uint16_t load(uint16_t rs, uint16_t ro) {
    if (state.loaded) {
        return exchange::patterns_loaded;
    }
    const uint16_t path = peek16(rs, static_cast<uint16_t>(ro + wide_helper::request_path));
    for (uint16_t i = 0; i < wide_helper::path_size; ++i) {
        state.path[i] = static_cast<char>(peek(rs, static_cast<uint16_t>(path + i)));
    }
    state.path[wide_helper::path_size - 1] = 0;
    bool carry = false;
    const uint16_t handle = real_mode::dos(dos_open_read, 0, 0, real_mode::near_offset(state.path), carry);
    if (carry) {
        return exchange::patterns_missing;
    }
    const uint32_t size = file_size(handle);
    uint16_t code = exchange::patterns_no_memory;
    const auto kilobytes = static_cast<uint16_t>((size + (1U << kilobyte_shift) - 1) >> kilobyte_shift);
    if (size < liang::wide_header_size || kilobytes == 0) {
        code = exchange::patterns_damaged;
    } else if (find_xms() && xms(xms_allocate, kilobytes)) {
        state.handle = xms_dx;
        uint32_t sum = 0;
        if (copy_file(handle, size, code, sum)) {
            state.patterns = liang::Patterns{fetch_cached, nullptr, 0, 0};
            if (liang::open_patterns(state.patterns, size, &sum)) {
                liang::read_fold(state.patterns, state.fold);
                state.patterns.fold = state.fold;
                state.loaded = true;
            } else {
                code = exchange::patterns_damaged;
            }
        }
        if (!state.loaded) {
            xms(xms_free, state.handle);
        }
    }
    real_mode::dos(dos_close, handle, 0, 0);
    if (state.loaded) {
        poke(rs, static_cast<uint16_t>(ro + wide_helper::request_left_min),
             fetch_cached(state.patterns, liang::header_left_min));
        poke(rs, static_cast<uint16_t>(ro + wide_helper::request_right_min),
             fetch_cached(state.patterns, liang::header_right_min));
        const uint16_t fold = peek16(rs, static_cast<uint16_t>(ro + wide_helper::request_fold));
        for (uint16_t i = 0; i < liang::fold_table_size; ++i) {
            poke(rs, static_cast<uint16_t>(fold + i), state.fold[i]);
        }
    }
    return code;
}

uint16_t points(uint16_t rs, uint16_t ro) {
    const uint16_t length = peek16(rs, static_cast<uint16_t>(ro + wide_helper::request_length));
    if (!state.loaded || length == 0 || length > liang::longest_word) {
        return exchange::answer_none;
    }
    const uint16_t word = peek16(rs, static_cast<uint16_t>(ro + wide_helper::request_word));
    const uint16_t found = peek16(rs, static_cast<uint16_t>(ro + wide_helper::request_points));
    for (uint16_t i = 0; i < length; ++i) {
        state.word[i] = peek(rs, static_cast<uint16_t>(word + i));
    }
    liang::find_points(state.patterns, state.word, length,
                       peek(rs, static_cast<uint16_t>(ro + wide_helper::request_left_min)),
                       peek(rs, static_cast<uint16_t>(ro + wide_helper::request_right_min)), state.points);
    for (uint16_t i = 0; i < length; ++i) {
        poke(rs, static_cast<uint16_t>(found + i), state.points[i]);
    }
    return exchange::answer_done;
}

uint16_t serve(uint16_t function) {
    const uint16_t rs = far_entry_es;
    const uint16_t ro = far_entry_bx;
    switch (function) {
    case wide_helper::function_load:
        // loaded over whatever the memory held: start from nothing
        state = Levels{};
        line_cache_recent = line_cache::Recent{};
        return load(rs, ro);
    case wide_helper::function_points: return points(rs, ro);
    case wide_helper::function_finish:
        if (state.loaded) {
            xms(xms_free, state.handle);
            state.loaded = false;
        }
        return exchange::answer_done;
    default: return exchange::answer_none;
    }
}

}  // namespace

void far_entry_serve() { far_entry_answer_ax = serve(far_entry_cx); }
