// RESIDENT.COM's language from a prepared pattern file: when patterns=
// names one, the file is checked whole as the module checks it (its sizes
// and CRC-32): the header through a small window on the stack, the CRC
// over reads of 32 KiB into the memory past this program's image and its
// start's stack (byte by byte through the window when its block is too
// small for that), and its language record (contracts/prepared.h) gives
// the description, the word characters and the limits that the command
// line did not give. A file that is missing, damaged or holds no good
// record changes nothing. When DOS's active code page is not the one the
// patterns were prepared for, it says so (the module folds words in the
// active one).
//
// INT 21h: 3Dh open, 42h seek, 3Fh read, 3Eh close, 40h output, 6601h the
// active code page.
#include "common/crc_run.h"
#include "common/dos_read.h"
#include "common/real_mode.h"
#include "contracts/prepared.h"
#include "engine/liang.h"
#include "tsr/resident.h"

extern "C" {
// the end of what the start uses: the image and the start's stack past it
extern char transient_end[];
}

namespace resident_program {

namespace {

namespace grammar = contracts::settings;
namespace record = contracts::prepared;

using real_mode::dos_close;
using real_mode::dos_get_code_page;
using real_mode::dos_open_read;
using real_mode::dos_read;
using real_mode::dos_seek_end;
using real_mode::dos_seek_start;
constexpr uint16_t window_size = 256;
constexpr uint16_t bits_per_byte = 8;
constexpr uint16_t psp_block_end = 2;

// the code page of the record last taken, for say_language
uint16_t prepared_code_page;

// The part of the file last read.
struct Window {
    uint16_t handle;
    uint32_t start;
    uint16_t filled;
    bool failed;  // a read came back short or with an error
    uint8_t bytes[window_size];
};

// The file's position moved to offset (from_end: from its end); the new
// position.
uint32_t seek(uint16_t handle, uint32_t offset, uint16_t how) {
    uint16_t ax = how;
    auto dx = static_cast<uint16_t>(offset & 0xFFFF);
    asm volatile("int $0x21"
                 : "+a"(ax), "+d"(dx)
                 : "b"(handle), "c"(static_cast<uint16_t>(offset >> 16))
                 : "cc", "memory");
    return (uint32_t{dx} << 16) | ax;
}

uint8_t fetch_window(const liang::Patterns& patterns, uint32_t offset) {
    auto& w = *static_cast<Window*>(patterns.context);
    if (offset < w.start || offset >= w.start + w.filled) {
        seek(w.handle, offset, dos_seek_start);
        bool failed = false;
        w.start = offset;
        w.filled = real_mode::dos(dos_read, w.handle, window_size, real_mode::near_offset(w.bytes), failed);
        if (failed || w.filled == 0) {
            w.filled = 0;
            w.failed = true;
            return 0;
        }
    }
    return w.bytes[offset - w.start];
}

uint32_t fetch_long(const liang::Patterns& p, uint32_t offset) {
    uint32_t value = 0;
    for (uint16_t i = 4; i > 0; --i) {
        value = (value << bits_per_byte) | p.fetch(p, offset + i - 1);
    }
    return value;
}

void say_number(int16_t value) {
    char digits[8];
    uint16_t n = sizeof digits;
    auto left = static_cast<uint16_t>(value < 0 ? -value : value);
    do {
        digits[--n] = static_cast<char>('0' + left % 10);
        left /= 10;
    } while (left != 0 && n > 1);
    if (value < 0) {
        digits[--n] = '-';
    }
    real_mode::write_out(digits + n, static_cast<uint16_t>(sizeof digits - n));
}

// DOS's active code page; 0 when DOS cannot tell.
uint16_t active_code_page() {
    uint16_t ax = dos_get_code_page;
    uint16_t bx = 0;
    uint16_t failed = 0;  // FFFFh when the carry came back set
    asm volatile("int $0x21\n\tsbb %%cx, %%cx" : "+a"(ax), "=b"(bx), "=c"(failed) : : "dx", "cc", "memory");
    return failed != 0 ? 0 : bx;
}

bool say_code_page(uint16_t prepared) {
    const uint16_t active = active_code_page();
    if (active == 0 || active == prepared) {
        return false;
    }
    real_mode::write_out("RESIDENT: these patterns are for code page ");
    say_number(static_cast<int16_t>(prepared));
    real_mode::write_out(", DOS has ");
    say_number(static_cast<int16_t>(active));
    real_mode::write_out(" active\r\n");
    return true;
}

// The CRC-32 of the file's size bytes but the checksum's own four, read
// into the memory past this program's image (the CRC's tables, then a
// buffer of real_mode::dos_chunk bytes), into sum; false when this
// program's block does not reach that far, or with failed set when a read
// comes back short.
bool fast_sum(uint16_t handle, uint32_t size, uint32_t& sum, bool& failed) {
    const uint16_t cs = real_mode::code_segment();
    const auto tables = static_cast<uint16_t>(
        cs + (reinterpret_cast<uintptr_t>(transient_end) + real_mode::paragraph_size - 1) /
                 real_mode::paragraph_size);
    const auto buffer = static_cast<uint16_t>(tables + crc_run::crc_tables_paragraphs);
    if (uint32_t{buffer} + real_mode::chunk_paragraphs > real_mode::peek16(cs, psp_block_end)) {
        return false;
    }
    crc_run::make_tables(tables);
    seek(handle, 0, dos_seek_start);
    uint32_t crc = liang::crc_start;
    for (uint32_t done = 0; done < size; done += real_mode::dos_chunk) {
        const uint32_t left = size - done;
        const uint16_t count =
            left < real_mode::dos_chunk ? static_cast<uint16_t>(left) : real_mode::dos_chunk;
        if (dos_read_far(handle, buffer, count) != count) {
            failed = true;
            return true;
        }
        // the first read holds the header, and the checksum's place in it
        uint16_t from = 0;
        if (done == 0) {
            crc = crc_run::update(crc, tables, buffer, 0, liang::header_checksum);
            from = liang::header_checksum + liang::checksum_size;
        }
        crc = crc_run::update(crc, tables, buffer, from, static_cast<uint16_t>(count - from));
    }
    sum = liang::crc_finish(crc);
    return true;
}

bool given(uint16_t fields, grammar::Field field) { return (fields & field_bit(field)) != 0; }

// The record at [at, end) of p's file into r, for the fields not given;
// false when it is no good record.
bool take_record(const liang::Patterns& p, uint32_t at, uint32_t end, uint16_t fields, Resident& r) {
    const uint32_t size = end - at;
    const uint8_t before = p.fetch(p, at + record::language_min_before_hyphen);
    const uint8_t after = p.fetch(p, at + record::language_min_after_hyphen);
    if (size < record::language_least_size || size > record::language_most_size || p.fetch(p, end - 1) != 0 ||
        before == 0 || after == 0) {
        return false;
    }
    grammar::CharacterSet characters{};
    for (uint16_t i = 0; i < record::characters_size; ++i) {
        characters.bits[i] = p.fetch(p, at + record::language_characters + i);
    }
    if (grammar::contains(characters, 0)) {
        return false;
    }
    if (!given(fields, grammar::Field::min_before_hyphen)) {
        r.min_before_hyphen = before;
    }
    if (!given(fields, grammar::Field::min_after_hyphen)) {
        r.min_after_hyphen = after;
    }
    if (!given(fields, grammar::Field::characters)) {
        r.characters = characters;
    }
    if (!given(fields, grammar::Field::description)) {
        const uint32_t text = at + record::language_description;
        for (uint32_t i = 0; text + i < end; ++i) {
            r.description[i] = static_cast<char>(p.fetch(p, text + i));
        }
    }
    return true;
}

}  // namespace

bool take_language(Resident& r, uint16_t fields) {
    bool failed = false;
    Window window{};
    window.handle = real_mode::dos(dos_open_read, 0, 0, real_mode::near_offset(r.patterns), failed);
    if (failed) {
        fail("the patterns named cannot be opened; nothing changed");
        return false;
    }
    const uint32_t file_size = seek(window.handle, 0, dos_seek_end);
    liang::Patterns patterns{fetch_window, &window, 0, 0};
    uint32_t sum = 0;
    const bool summed =
        file_size >= liang::header_size && fast_sum(window.handle, file_size, sum, window.failed);
    const bool good =
        !window.failed &&
        liang::check_patterns(patterns, file_size, summed ? &sum : nullptr) == liang::Check::good &&
        !window.failed;
    const uint32_t at = good ? fetch_long(patterns, liang::header_language) : 0;
    // into a copy, so that a read that fails half-way changes nothing
    Resident language = r;
    const bool taken = at != 0 && take_record(patterns, at, file_size, fields, language) && !window.failed;
    prepared_code_page =
        static_cast<uint16_t>(taken ? fetch_long(patterns, at + record::language_code_page) & 0xFFFF : 0);
    real_mode::dos(dos_close, window.handle, 0, 0);
    if (!good) {
        fail("the patterns named are damaged or not prepared ones; nothing changed");
        return false;
    }
    if (!taken) {
        fail("the patterns named do not say their language; nothing changed");
        return false;
    }
    r = language;
    return true;
}

bool say_language(const Resident& r) {
    real_mode::write_out("Language: ");
    real_mode::write_out(r.description);
    real_mode::write_out("\r\nLetters before a hyphen: ");
    say_number(r.min_before_hyphen);
    real_mode::write_out(", after a hyphen: ");
    say_number(r.min_after_hyphen);
    real_mode::write_out(".\r\n");
    return say_code_page(prepared_code_page);
}

}  // namespace resident_program
