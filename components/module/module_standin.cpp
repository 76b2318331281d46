// The hyphenation module stand-in: the native routine named by the thunk
// at offset 0 of the load image QUILMAR\USDICT.DH1. It hyphenates with
// libhyphen and the pattern file whose host path the image carries, or
// the one the launcher chose for the language, in the code page the
// launcher set, with the user's exceptions first (word_points.h).
//
// Load image (it lies at offset 0 of the 8,192-byte block the program took
// for it): bytes 0-4 the thunk, 5-7 zero, from byte 8 the terminated name
// of the pattern file: a host path in the system's pattern folder or in the
// folder of drive C:, or a DOS name on drive C:. The image is trusted no
// further: the file must pass read_pattern_file, else it is refused as a
// missing one is and the reason is traced and kept. The rest of the block
// is the module's own: the 512-byte block it exchanges with the resident
// at offset 1000h and the stack it calls the resident on, up to the
// block's end.
//
// The entry's functions are those of contracts/module.h. Here, function 1
// cannot do its work when it finds no resident or no patterns;
// function 3's answer tells a file missing (none there, or outside drive C:
// and the system's folder), unreadable (not a regular file, a read that
// failed) or damaged (over the cap, not a pattern file's shape, or one
// libhyphen cannot take); function 4 also puts the limits back to the
// patterns' own.
#include "components/module/module_standin.h"

#include <hyphen.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "components/module/libhyphen_heap.h"
#include "components/module/pattern_cache.h"
#include "components/module/pattern_file.h"
#include "components/module/word_points.h"
#include "components/native_ids.h"
#include "contracts/module.h"
#include "contracts/resident.h"

namespace components {

namespace {

using platform::FarAddress;
using platform::Registers;
using vpc::Machine;

namespace exchange = contracts::module;
namespace resident = contracts::resident;

constexpr uint16_t ax_done = exchange::answer_done;
constexpr uint16_t ax_none = exchange::answer_none;
constexpr uint16_t buffer_size = exchange::buffer_size;
constexpr uint16_t longest_word = exchange::longest_word;

// the load image and the module's block
constexpr uint16_t scratch_block = 0x1000;
constexpr uint16_t scratch_block_size = resident::block_size;
constexpr uint16_t own_stack_top = exchange::module_bytes;  // the end of its block

// The patterns' own limits until the resident tells others.
constexpr int default_min_before = 2;
constexpr int default_min_after = 3;
constexpr int lowest_limit = 1;

// Frees the patterns as they were made: by libhyphen, or from the cache.
struct Dictionary {
    bool compiled = false;
    void operator()(HyphenDict* dict) const {
        if (compiled) {
            free_compiled_patterns(dict);
        } else {
            hnj_hyphen_free(dict);
        }
    }
};

}  // namespace

struct InstalledModule {
    ModuleSettings settings;
    std::unique_ptr<HyphenDict, Dictionary> patterns;
    WordHyphenator hyphenator;
    int min_before = default_min_before;
    int min_after = default_min_after;
    std::string hyphenated;        // the word it hyphenated last, when the hyphenator holds its replacements
    std::string patterns_problem;  // why the last load failed; empty when it did not
    uint16_t patterns_state = exchange::patterns_missing;  // how they stand: function 3's answer
};

namespace {

// Control codes (the result's marks among them) are not word characters.
bool can_handle(uint8_t c) { return c >= 0x20 && c != 0x7F; }

// Loads the pattern file the image (or the launcher) names, once it has passed the checks,
// from the bytes that were checked. A refusal is kept for the end of the
// run and traced.
bool load_patterns(Machine& machine, InstalledModule& state, uint16_t segment) {
    if (state.patterns) {
        state.patterns_state = exchange::patterns_loaded;
        return true;
    }
    // the file the launcher chose for the language is the user's own
    // choice, anywhere, read and checked once there: its bytes are taken
    // as they are, never read again by name; the image's must pass every check
    const std::shared_ptr<const std::string>& chosen = state.settings.pattern_bytes;
    const std::string path = chosen
                                 ? state.settings.patterns
                                 : machine.memory.read_text(segment, image_pattern_path, pattern_path_limit);
    std::string own_bytes;
    const std::string& bytes = chosen ? *chosen : own_bytes;
    std::string why;
    uint16_t stands = exchange::patterns_damaged;  // read, but libhyphen cannot take it
    if (chosen || read_pattern_file(machine, path, own_bytes, why, &stands)) {
        // the compiled form from the cache, else libhyphen's own load,
        // then kept for the next start (silently skipped when it cannot be)
        const std::string cache = pattern_cache_folder();
        state.patterns = {cached_patterns(cache, bytes), Dictionary{true}};
        // fmemopen only reads in mode "r"; it takes a char* all the same
        FILE* in = state.patterns ? nullptr : fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
        if (in != nullptr) {
            state.patterns = {hnj_hyphen_load_file(in), Dictionary{false}};
            std::fclose(in);
            if (state.patterns) {
                keep_cached_patterns(cache, *state.patterns, bytes);
            }
        }
        if (!state.patterns) {
            why = "libhyphen cannot read it";
        }
    }
    if (!state.patterns) {
        state.patterns_state = stands;
        state.patterns_problem = path + ": " + why;
        machine.trace_event("module patterns refused: " + state.patterns_problem);
        return false;
    }
    state.patterns_problem.clear();
    state.patterns_state = exchange::patterns_loaded;
    const host::CodePage* page = host::find_code_page(state.settings.code_page);
    prepare_hyphenator(state.hyphenator, state.patterns.get(),
                       page != nullptr ? *page : host::code_page_437(), declared_limits(bytes),
                       declares_levels(bytes));
    take_pattern_letters(state.hyphenator, bytes);
    state.hyphenator.exceptions = state.settings.exceptions;
    return true;
}

// The resident's marker, scanned as the program scans for it.
bool find_resident(const Machine& machine, FarAddress& entry) {
    for (uint32_t s = resident::first_scanned_segment; s <= resident::last_scanned_segment; ++s) {
        const auto segment = static_cast<uint16_t>(s);
        std::size_t i = 0;
        while (i < resident::signature_length &&
               machine.memory.read8(segment, static_cast<uint16_t>(resident::marker_signature + i)) ==
                   static_cast<uint8_t>(resident::signature_at(i))) {
            ++i;
        }
        if (i == resident::signature_length) {
            entry.offset = machine.memory.read16(segment, resident::marker_entry_offset);
            entry.segment = machine.memory.read16(segment, resident::marker_entry_segment);
            return entry.segment != resident::no_entry_segment;
        }
    }
    return false;
}

// Reads the resident's parameters (code 0) into the module's own block and
// takes its limits.
bool read_limits(Machine& machine, InstalledModule& state, uint16_t segment) {
    FarAddress entry{};
    if (!find_resident(machine, entry)) {
        return false;
    }
    machine.memory.fill(segment, scratch_block, 0, scratch_block_size);
    Registers regs{};
    regs.set_ah(resident::function_read_parameters);
    regs.bx = scratch_block;
    regs.si = scratch_block;
    regs.di = scratch_block;
    regs.ds = segment;
    regs.es = segment;
    regs.ss = segment;
    regs.sp = own_stack_top;
    machine.far_call(entry, regs);
    const auto before = static_cast<int16_t>(machine.memory.read16(
        segment, static_cast<uint16_t>(scratch_block + resident::block_min_before_hyphen)));
    const auto after = static_cast<int16_t>(machine.memory.read16(
        segment, static_cast<uint16_t>(scratch_block + resident::block_min_after_hyphen)));
    // a point needs a character on each side
    state.min_before = before < lowest_limit ? lowest_limit : before;
    state.min_after = after < lowest_limit ? lowest_limit : after;
    return true;
}

uint16_t hyphenate(Machine& machine, InstalledModule& state, const Registers& regs, uint16_t word_length) {
    state.hyphenated.clear();
    if (!state.patterns || word_length == 0 || word_length > longest_word) {
        return ax_none;
    }
    const uint16_t es = regs.es;
    const uint16_t bx = regs.bx;
    const uint16_t word_offset =
        machine.memory.read16(es, static_cast<uint16_t>(bx + exchange::request_word_offset));
    const uint16_t word_segment =
        machine.memory.read16(es, static_cast<uint16_t>(bx + exchange::request_word_segment));
    const uint16_t result_offset =
        machine.memory.read16(es, static_cast<uint16_t>(bx + exchange::request_result_offset));
    const uint16_t result_segment =
        machine.memory.read16(es, static_cast<uint16_t>(bx + exchange::request_result_segment));

    uint8_t word[longest_word];
    machine.memory.read_block(word_segment, word_offset, word, word_length);
    for (std::size_t i = 0; i < word_length; ++i) {
        if (!can_handle(word[i])) {
            return ax_none;
        }
    }
    bool points[longest_word];
    if (!word_points(state.hyphenator, word, word_length, state.min_before, state.min_after, points)) {
        return ax_none;
    }
    // the word with a mark after each point, and its terminator
    uint8_t marked[2 * longest_word + 1];
    std::size_t marked_length = 0;
    for (std::size_t i = 0; i < word_length; ++i) {
        marked[marked_length++] = word[i];
        if (points[i]) {
            marked[marked_length++] = exchange::mark_hyphen;
        }
    }
    marked[marked_length++] = 0;
    if (marked_length > buffer_size) {
        return ax_none;
    }
    machine.memory.write_block(result_segment, result_offset, marked, marked_length);
    // only a word with non-standard points has anything to look up later
    if (!state.hyphenator.replacements.empty()) {
        state.hyphenated.assign(reinterpret_cast<const char*>(word), word_length);
    }
    return ax_done;
}

void module_entry(Machine& machine, InstalledModule& state, Registers& regs, FarAddress entered_at) {
    const uint16_t function = regs.cx;
    const uint16_t word_length =
        machine.memory.read16(regs.es, static_cast<uint16_t>(regs.bx + exchange::request_word_length));
    uint16_t ax = ax_none;
    switch (function) {
    case exchange::function_hyphenate: ax = hyphenate(machine, state, regs, word_length); break;
    case exchange::function_start: {
        const bool limits = read_limits(machine, state, entered_at.segment);
        const bool patterns = load_patterns(machine, state, entered_at.segment);
        ax = limits && patterns ? ax_done : ax_none;
        break;
    }
    case exchange::function_restart:
        read_limits(machine, state, entered_at.segment);
        load_patterns(machine, state, entered_at.segment);
        ax = state.patterns_state;
        break;
    case exchange::function_finish:
        state.hyphenator.patterns = nullptr;
        state.patterns.reset();
        release_libhyphen_blocks();
        state.min_before = default_min_before;
        state.min_after = default_min_after;
        ax = ax_done;
        break;
    default: break;
    }
    regs.ax = ax;
    if (machine.tracing()) {
        machine.trace_event("module " + std::to_string(function) +
                            " word_length=" + std::to_string(word_length) + " ax=" + std::to_string(ax));
    }
}

}  // namespace

std::string patterns_problem(const InstalledModule& module) { return module.patterns_problem; }

std::string image_pattern_name(int image_fd) {
    // as the routine reads it from the loaded image: up to its NUL, at most the limit
    char text[pattern_path_limit] = {};
    const ssize_t got = pread(image_fd, text, sizeof text, image_pattern_path);
    std::size_t length = 0;
    while (got > 0 && length < static_cast<std::size_t>(got) && text[length] != '\0') {
        ++length;
    }
    return std::string(text, length);
}

std::vector<host::Replacement> word_replacements(const InstalledModule& module, std::string_view word) {
    if (word.empty() || word != module.hyphenated) {
        return {};
    }
    return module.hyphenator.replacements;
}

std::shared_ptr<const InstalledModule> install_hyphen_module(vpc::Machine& machine,
                                                             const ModuleSettings& settings) {
    auto state = std::make_shared<InstalledModule>();
    state->settings = settings;
    machine.register_native_at(hyphen_module_routine,
                               [state](vpc::Machine& m, Registers& regs, FarAddress entered_at) {
                                   module_entry(m, *state, regs, entered_at);
                               });
    return state;
}

}  // namespace components
