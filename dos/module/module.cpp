// USDICT.DH1: the hyphenation module as a DOS overlay image, its entry:
// the functions of contracts/module.h. A flat binary whose entry is at
// offset 0; the program loads it with INT 21h 4B03h into 8,192 bytes of its
// own and far-calls the entry with the function in CX and its request at
// ES:BX. The module runs on a stack of its own inside its block and gives
// back the caller's registers, but for AX. Its state is in module_state.h,
// its far calls out (the resident, the helper, DOS's free) in gates.cpp.
//
// Here, function 1 always answers answer_done (function 3 tells how the
// patterns stand); the patterns are \QUILMAR\USDICT.PAT unless the
// resident names others (resident code 4), read into memory taken from
// DOS, or, in the wide layout (two levels, German), kept in extended
// memory by the module's helper QUILMAR\USDICT.DH2, loaded with INT 21h
// 4B03h into memory of its own (dos/wide_helper/wide_helper.h). The user's
// exceptions, \QUILMAR\USDICT.EXC beside the module (read at function 1
// when present, at most 32 KiB), come before the patterns: a word listed
// there, or a part of a word between apostrophes and hyphens, takes the
// points written in it. A malformed line is skipped.
//
// One file past 400 lines on purpose: the image, its data and its stack
// fill the 8,192-byte block to within a few bytes, and the calls between
// separately compiled parts (the resident's side, the patterns, the
// exceptions) cost 150 bytes that the block does not have.
//
// Words are folded by the case folding the prepared file carries, the one
// of the code page its patterns were prepared for (the wide layout's
// helper hands it over at its load).
//
// INT 21h: 3Dh open, 3Eh close, 3Fh read, 42h seek, 48h/49h memory, 4B03h
// load an overlay.
#include "contracts/module.h"

#include <cstddef>
#include <cstdint>

#include "common/dos_read.h"
#include "common/far_entry.h"
#include "common/overlay_load.h"
#include "common/real_mode.h"
#include "contracts/exceptions.h"
#include "contracts/resident.h"
#include "engine/liang.h"
#include "module/module_state.h"
#include "wide_helper/wide_helper.h"

extern "C" {
hyphen_module::Module module;
}

namespace hyphen_module {

namespace {

using real_mode::file_size;
using real_mode::peek;
using real_mode::peek16;
using real_mode::poke;

namespace resident = contracts::resident;

constexpr int16_t smallest_limit = 1;
constexpr int16_t largest_limit = liang::longest_word;

// The signature with every byte one higher, so that this module holds no
// copy that a scan could take for a marker.
constexpr uint8_t signature_shift = 1;
struct ShiftedSignature {
    uint8_t bytes[resident::signature_length];
};
constexpr ShiftedSignature shift_signature() {
    ShiftedSignature s{};
    for (std::size_t i = 0; i < resident::signature_length; ++i) {
        s.bytes[i] = static_cast<uint8_t>(resident::signature_at(i) + signature_shift);
    }
    return s;
}
constexpr ShiftedSignature shifted_signature = shift_signature();

using real_mode::chunk_paragraphs;
using real_mode::dos_allocate;
using real_mode::dos_chunk;
using real_mode::dos_close;
using real_mode::dos_open_read;
using real_mode::dos_read;
// the most conventional memory could hold
constexpr uint32_t largest_patterns = 0x9FFF0;

constexpr const char patterns_path[] = "\\QUILMAR\\USDICT.PAT";
constexpr const char levels_path[] = "\\QUILMAR\\USDICT.DH2";
constexpr const char exceptions_path[] = "\\QUILMAR\\USDICT.EXC";
constexpr uint16_t largest_exceptions = 0x8000;

uint8_t fetch_far(const liang::Patterns& p, uint32_t offset) {
    const auto base = *static_cast<const uint16_t*>(p.context);
    return peek(static_cast<uint16_t>(base + (offset >> 4)), static_cast<uint16_t>(offset & 0x0F));
}

int16_t clamp_limit(uint16_t value) {
    const auto v = static_cast<int16_t>(value);
    return v < smallest_limit ? smallest_limit : (v > largest_limit ? largest_limit : v);
}

// Finds the resident by its marker: its far entry into resident_far.
bool find_resident() {
    for (uint16_t s = resident::first_scanned_segment;; ++s) {
        uint16_t i = 0;
        while (i < resident::signature_length &&
               peek(s, static_cast<uint16_t>(resident::marker_signature + i)) + signature_shift ==
                   shifted_signature.bytes[i]) {
            ++i;
        }
        if (i == resident::signature_length &&
            peek16(s, resident::marker_entry_segment) != resident::no_entry_segment) {
            resident_far[0] = peek16(s, resident::marker_entry_offset);
            resident_far[1] = peek16(s, resident::marker_entry_segment);
            return true;
        }
        if (s == resident::last_scanned_segment) {
            return false;
        }
    }
}

// The resident's limits (code 0), or the patterns' own when no resident is
// found.
void read_limits(bool found) {
    if (!found) {
        return;
    }
    const uint16_t ds = real_mode::code_segment();
    resident_function = resident::function_read_parameters;
    call_resident();
    module.before = static_cast<uint16_t>(clamp_limit(
        peek16(ds, real_mode::near_offset(module_block.resident_block) + resident::block_min_before_hyphen)));
    module.after = static_cast<uint16_t>(clamp_limit(
        peek16(ds, real_mode::near_offset(module_block.resident_block) + resident::block_min_after_hyphen)));
}

// The prepared patterns to load: the file the resident names (code 4), or
// the module's own.
const char* patterns_to_load(bool found) {
    if (!found) {
        return patterns_path;
    }
    // the block cleared first, and the path taken only when it ends within
    // its buffer (its last byte still 0): a resident of another kind may
    // clear the carry flag for a code it does not know and leave the block
    // as it was
    uint8_t* const path = module_block.resident_block;
    for (uint16_t i = 0; i < resident::patterns_path_size; ++i) {
        path[i] = 0;
    }
    resident_function = resident::function_name_patterns;
    call_resident();
    return resident_carry == 0 && path[0] != 0 && path[resident::patterns_path_size - 1] == 0
               ? reinterpret_cast<const char*>(path)
               : patterns_path;
}

// Wide patterns: loads the helper into memory of its own, which loads them.
uint16_t load_levels(const char* path) {
    bool carry = false;
    const uint16_t segment = real_mode::dos(dos_allocate, wide_helper::image_paragraphs, 0, 0, carry);
    if (carry) {
        return exchange::patterns_no_memory;
    }
    const uint16_t parameters[2] = {segment, segment};
    levels_far[1] = segment;
    levels_request.path = real_mode::near_offset(path);
    levels_request.fold = real_mode::near_offset(module.fold);
    const uint16_t state = overlay_load(levels_path, parameters) != 0
                               ? exchange::patterns_unreadable
                               : levels_call(wide_helper::function_load);
    if (state != exchange::patterns_loaded) {
        module_free(segment);
        return state;
    }
    module.levels_segment = segment;
    module.loaded = true;
    module.before = levels_request.left_min;
    module.after = levels_request.right_min;
    return state;
}

// Reads the prepared patterns into memory of their own; the state they
// are in after it.
uint16_t load_patterns(bool found) {
    if (module.loaded) {
        return exchange::patterns_loaded;
    }
    bool carry = false;
    const char* path = patterns_to_load(found);
    const uint16_t handle = real_mode::dos(dos_open_read, 0, 0, real_mode::near_offset(path), carry);
    if (carry) {
        return exchange::patterns_missing;
    }
    // the wide layout (its magic differs from the narrow one's in its third
    // byte): the helper's patterns, which it checks in full
    constexpr uint16_t magic_mark = 2;
    real_mode::dos(dos_read, handle, magic_mark + 1, real_mode::near_offset(module.result));
    if (module.result[magic_mark] == liang::wide_magic[magic_mark]) {
        real_mode::dos(dos_close, handle, 0, 0);
        return load_levels(path);
    }
    const uint32_t size = file_size(handle);
    if (size < liang::header_size || size > largest_patterns) {
        real_mode::dos(dos_close, handle, 0, 0);
        return exchange::patterns_damaged;
    }
    const auto paragraphs =
        static_cast<uint16_t>((size + real_mode::paragraph_size - 1) / real_mode::paragraph_size);
    const uint16_t segment = real_mode::dos(dos_allocate, paragraphs, 0, 0, carry);
    if (carry) {
        real_mode::dos(dos_close, handle, 0, 0);
        return exchange::patterns_no_memory;
    }
    uint32_t done = 0;
    while (done < size) {
        const uint32_t left = size - done;
        const uint16_t count = left < dos_chunk ? static_cast<uint16_t>(left) : dos_chunk;
        const uint16_t got = dos_read_far(
            handle, static_cast<uint16_t>(segment + (done / dos_chunk) * chunk_paragraphs), count);
        if (got != count) {
            break;
        }
        done += got;
    }
    real_mode::dos(dos_close, handle, 0, 0);
    module.patterns_segment = segment;
    module.patterns = liang::Patterns{fetch_far, &module.patterns_segment, 0, 0};
    if (done != size) {
        module_free(segment);
        return exchange::patterns_unreadable;
    }
    if (!liang::open_patterns(module.patterns, size)) {
        module_free(segment);
        return exchange::patterns_damaged;
    }
    liang::read_fold(module.patterns, module.fold);
    module.patterns.fold = module.fold;
    module.loaded = true;
    module.before = fetch_far(module.patterns, liang::header_left_min);
    module.after = fetch_far(module.patterns, liang::header_right_min);
    return exchange::patterns_loaded;
}

// Reads the user's exception file, when there is one, into memory of its own.
void load_exceptions() {
    if (module.exceptions_loaded) {
        return;
    }
    bool carry = false;
    const uint16_t handle =
        real_mode::dos(dos_open_read, 0, 0, real_mode::near_offset(exceptions_path), carry);
    if (carry) {
        return;
    }
    const uint32_t size = file_size(handle);
    uint16_t segment = 0;
    if (size > 0 && size <= largest_exceptions) {
        const auto paragraphs =
            static_cast<uint16_t>((size + real_mode::paragraph_size - 1) / real_mode::paragraph_size);
        segment = real_mode::dos(dos_allocate, paragraphs, 0, 0, carry);
    }
    if (segment != 0 && !carry) {
        if (dos_read_far(handle, segment, static_cast<uint16_t>(size)) == size) {
            module.exceptions_segment = segment;
            module.exceptions_size = static_cast<uint16_t>(size);
            module.exceptions_loaded = true;
        } else {
            module_free(segment);
        }
    }
    real_mode::dos(dos_close, handle, 0, 0);
}

// The user's points for word (length characters), into found; false when
// no line of the file lists it.
bool exception_points(const uint8_t* word, uint16_t length, uint8_t* found) {
    if (!module.exceptions_loaded) {
        return false;
    }
    const uint16_t segment = module.exceptions_segment;
    uint16_t at = 0;
    while (at < module.exceptions_size) {
        uint16_t size = 0;
        bool cut = false;
        while (at < module.exceptions_size) {
            const uint8_t c = peek(segment, at);
            if (c == exceptions::end_of_file) {
                return false;
            }
            ++at;
            if (c == '\n') {
                break;
            }
            if (size < longest_exception_line) {
                module_block.line.text[size++] = c;
            } else {
                cut = true;
            }
        }
        if (size > 0 && module_block.line.text[size - 1] == '\r') {
            --size;
        }
        exceptions::parse_line(module_block.line.text, size, module.fold, module_block.line.parsed);
        // cut before a comment began: the word runs on past the buffer
        bool commented = false;
        for (uint16_t k = 0; k < size && !commented; ++k) {
            commented = module_block.line.text[k] == exceptions::comment_mark;
        }
        if (cut && !commented) {
            continue;
        }
        if (module_block.line.parsed.kind == exceptions::LineKind::word &&
            exceptions::match(module_block.line.parsed.exception, word, length, module.fold, found)) {
            return true;
        }
    }
    return false;
}

// The points of the word in module.word: the user's for the word or its
// parts, the patterns' for the rest.
bool word_points(uint16_t length) {
    if (exception_points(module.word, length, module.points)) {
        return true;
    }
    if (module.levels_segment != 0) {
        levels_request = wide_helper::Request{real_mode::near_offset(module.word),
                                              real_mode::near_offset(module.points),
                                              real_mode::near_offset(module.fold),
                                              length,
                                              static_cast<uint8_t>(module.before),
                                              static_cast<uint8_t>(module.after),
                                              0};
        if (levels_call(wide_helper::function_points) != exchange::answer_done) {
            return false;
        }
    } else if (!liang::find_points(module.patterns, module.word, length, module.before, module.after,
                                   module.points)) {
        return false;
    }
    uint16_t start = 0;
    for (uint16_t i = 0; i <= length; ++i) {
        if (i < length && module.word[i] != '\'' && module.word[i] != '-') {
            continue;
        }
        const auto part = static_cast<uint16_t>(i - start);
        // the result buffer is free until the word is marked
        uint8_t* found = module.result;
        if (part > 0 && part < length && exception_points(module.word + start, part, found)) {
            // no point at the part's end: beside the separator
            for (uint16_t k = 0; k + 1 < part; ++k) {
                module.points[start + k] = found[k];
            }
        }
        start = static_cast<uint16_t>(i + 1);
    }
    return true;
}

uint16_t hyphenate() {
    const uint16_t rs = far_entry_es;
    const uint16_t ro = far_entry_bx;
    const uint16_t length = peek16(rs, static_cast<uint16_t>(ro + exchange::request_word_length));
    const uint16_t word_offset = peek16(rs, static_cast<uint16_t>(ro + exchange::request_word_offset));
    const uint16_t word_segment = peek16(rs, static_cast<uint16_t>(ro + exchange::request_word_segment));
    const uint16_t result_offset = peek16(rs, static_cast<uint16_t>(ro + exchange::request_result_offset));
    const uint16_t result_segment = peek16(rs, static_cast<uint16_t>(ro + exchange::request_result_segment));
    if (!module.loaded || length == 0 || length > longest_word) {
        return exchange::answer_none;
    }
    for (uint16_t i = 0; i < length; ++i) {
        module.word[i] = peek(word_segment, static_cast<uint16_t>(word_offset + i));
    }
    if (!word_points(length)) {
        return exchange::answer_none;
    }
    const uint16_t written = liang::mark_points(module.word, length, module.points, exchange::mark_hyphen,
                                                module.result, result_capacity);
    const uint16_t copy = written > 0 ? written : 1;
    for (uint16_t i = 0; i < copy; ++i) {
        poke(result_segment, static_cast<uint16_t>(result_offset + i), module.result[i]);
    }
    return written > 0 ? exchange::answer_done : exchange::answer_none;
}

// The function in CX, the request at ES:BX; the answer in AX.
uint16_t serve(uint16_t function) {
    bool found = false;
    switch (function) {
    case exchange::function_start:
        // DOS loads the image over whatever the memory held: the module's
        // state starts from nothing here, not from a zeroed .bss
        module = Module{};
        found = find_resident();
        module.state = load_patterns(found);
        load_exceptions();
        read_limits(found);
        return exchange::answer_done;
    case exchange::function_restart:
        found = find_resident();
        module.state = load_patterns(found);
        read_limits(found);
        return module.state;
    case exchange::function_hyphenate: return hyphenate();
    case exchange::function_finish:
        if (module.levels_segment != 0) {
            levels_call(wide_helper::function_finish);
            module_free(module.levels_segment);
            module.levels_segment = 0;
        } else if (module.loaded) {
            module_free(module.patterns_segment);
        }
        module.loaded = false;
        if (module.exceptions_loaded) {
            module_free(module.exceptions_segment);
            module.exceptions_loaded = false;
        }
        return exchange::answer_done;
    default: return exchange::answer_none;
    }
}

}  // namespace

}  // namespace hyphen_module

void far_entry_serve() { far_entry_answer_ax = hyphen_module::serve(far_entry_cx); }
