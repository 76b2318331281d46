// Fuzz target for the module stand-in's image and the pattern file it
// names, through libhyphen, on one virtual PC put back to its first state
// before each input. The drive is made once: PAT/ (where the input's file
// goes), LINK.DIC -> the system's en_US patterns (outside the drive),
// FIFO, and INNER -> PAT; the resident stand-in is running below the
// program, as in every run that loads the module (so the module's scan for
// it ends soon instead of reading all of memory for each input).
//   byte 0   bit 0: the rest after the name is written as PAT/FUZZ.DIC
//            (else no file is written and the name is all there is);
//            bit 1: the current directory is \PAT
//   then     the name the image carries, up to a zero byte (at most 255)
//   the rest the pattern file's bytes
// It starts the module (function 1), hyphenates two words (function 0) and
// releases it (function 4). Beyond the sanitizers' checks (a leak inside
// libhyphen counts: the shape check is to keep malformed files from it) it
// stops on: a start that answers otherwise than its patterns stand,
// patterns loaded from anything but a regular file on the drive
// or in the system's folder, a refusal without its reason, a word that
// gets no result from loaded patterns in an encoding the module gives
// words in, a result that is not the word with
// marks in at most 50 bytes, a non-standard point that is none of the
// result's points or reaches past the word.
// libhyphen keeps the last of two patterns with the same letters and drops
// the earlier one's digits without freeing them: the file written leaves
// out a pattern line whose letters a later line repeats (what libhyphen
// would keep), so that the leak check stays on for every input and no
// input costs a full leak scan for that known loss. (It loses the first of
// two NOHYPHEN lines of one level too, but those the pattern file check
// refuses: they reach it as they are, and a leak from them is a finding.)
#include <malloc.h>
#include <sanitizer/asan_interface.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "components/module/module_standin.h"
#include "components/module/pattern_file.h"
#include "components/module/word_points.h"
#include "components/native_ids.h"
#include "components/resident/resident_standin.h"
#include "contracts/module.h"
#include "support.h"
#include "vpc/dos_names.h"
#include "vpc/machine.h"
#include "vpc/snapshot.h"

// libhyphen's allocations, taken in place of its own (its calls to them go
// through the dynamic linker, so the executable's are the ones taken): a
// block of 64 KiB or more (its hash tables, 253 KiB each, two a load) is
// kept when freed and given again, poisoned in between, instead of being
// mapped and faulted in afresh for every input, which cost more than the
// rest of a load.
// The stand-in takes libhyphen's steps for a word itself, so a word
// allocates nothing of libhyphen's and every leak is a finding.
// NOLINTBEGIN(readability-identifier-naming): libhyphen's names
namespace {
constexpr std::size_t kept_from = std::size_t{64} << 10;
struct KeptBlock {
    void* at = nullptr;
    std::size_t size = 0;
    bool used = false;
};
struct LibhyphenHeap {
    KeptBlock kept[8];
};
LibhyphenHeap libhyphen_heap;

void* allocated(void* p) {
    if (p == nullptr) {
        fuzz::fail("libhyphen's allocation failed");
    }
    return p;
}

KeptBlock* kept_block(void* p) {
    for (KeptBlock& k : libhyphen_heap.kept) {
        if (p != nullptr && k.at == p) {
            return &k;
        }
    }
    return nullptr;
}
}  // namespace

extern "C" void* hnj_malloc(std::size_t size) {
    if (size >= kept_from) {
        for (KeptBlock& k : libhyphen_heap.kept) {
            if (!k.used && k.at != nullptr && k.size == size) {
                k.used = true;
                ASAN_UNPOISON_MEMORY_REGION(k.at, size);
                return k.at;
            }
        }
        for (KeptBlock& k : libhyphen_heap.kept) {
            if (k.at == nullptr) {
                k = KeptBlock{allocated(std::malloc(size)), size, true};
                return k.at;
            }
        }
    }
    return allocated(std::malloc(size));
}

extern "C" void hnj_free(void* p) {
    if (KeptBlock* k = kept_block(p)) {
        k->used = false;
        ASAN_POISON_MEMORY_REGION(k->at, k->size);
        return;
    }
    std::free(p);
}

extern "C" void* hnj_realloc(void* p, std::size_t size) {
    const KeptBlock* k = kept_block(p);
    if (k == nullptr && size < kept_from) {
        return allocated(std::realloc(p, size));
    }
    const std::size_t old_size = k != nullptr ? k->size : (p != nullptr ? malloc_usable_size(p) : 0);
    void* moved = hnj_malloc(size);
    if (p != nullptr) {
        std::memcpy(moved, p, std::min(size, old_size));
        hnj_free(p);
    }
    return moved;
}
// NOLINTEND(readability-identifier-naming)

namespace {

namespace fs = std::filesystem;
namespace exchange = contracts::module;
using platform::FarAddress;
using platform::Registers;

constexpr uint8_t write_file_bit = 0x01;
constexpr uint8_t in_pat_bit = 0x02;
constexpr std::size_t name_limit = 255;
constexpr uint16_t image_name_at = 8;
constexpr uint16_t request_at = 0x0100;
constexpr uint16_t word_at = 0x0120;
constexpr uint16_t result_at = 0x0160;
constexpr uint16_t stack_top = 0x1F00;
constexpr std::size_t guard_bytes = 16;
constexpr uint8_t guard = 0xA5;
constexpr const char* words[] = {"hyphenation", "Representation"};
// the lines libhyphen takes for settings, by how they start
constexpr const char* keywords[] = {"LEFTHYPHENMIN",          "RIGHTHYPHENMIN", "COMPOUNDLEFTHYPHENMIN",
                                    "COMPOUNDRIGHTHYPHENMIN", "NOHYPHEN",       "NEXTLEVEL"};
constexpr const char* next_level = "NEXTLEVEL";
constexpr std::size_t encoding_read = 19;  // libhyphen's read of the encoding's name
constexpr std::size_t line_read = 99;      // and of each line after it
constexpr char comment_mark = '%';

using fuzz::fail;

struct Bench {
    fs::path base;
    vpc::Machine machine;
    std::shared_ptr<const components::InstalledModule> module;
    std::shared_ptr<const components::RunningResident> resident;
    uint16_t segment = 0;
    std::unique_ptr<vpc::MachineSnapshot> fresh;
};

Bench& bench() {
    static Bench* b = [] {
        auto* made = new Bench;
        made->base = fuzz::scratch_folder();
        fs::create_directories(made->base / "PAT");
        fs::create_symlink(fs::path(components::system_pattern_folder) / "hyph_en_US.dic",
                           made->base / "LINK.DIC");
        fs::create_directory_symlink("PAT", made->base / "INNER");
        if (mkfifo((made->base / "FIFO").c_str(), 0600) != 0) {
            fail("cannot make the FIFO");
        }
        // the resident before the program, as the launcher starts them:
        // low in memory, where the module's scan for it ends soon
        std::string error;
        if (!vpc::mount_drive(made->machine, made->base.string(), error)) {
            fail("the machine does not start");
        }
        made->module = components::install_hyphen_module(made->machine);
        made->resident = components::start_resident(made->machine, components::ResidentSettings{}, error);
        if (made->resident == nullptr) {
            fail("the resident does not start: " + error);
        }
        if (!vpc::load_program(made->machine, {})) {
            fail("the program does not load");
        }
        uint16_t largest = 0;
        made->segment = made->machine.dos_memory.allocate(exchange::module_paragraphs, largest);
        made->fresh = std::make_unique<vpc::MachineSnapshot>(made->machine);
        return made;
    }();
    return *b;
}

// file as libhyphen should read it without losing memory. libhyphen reads
// the encoding's name in one read of 19 bytes, then the rest in reads of at
// most 99 bytes, each up to and with a line feed: a longer line is several
// lines to it. It keeps the last of two patterns with the same letters
// (digits and what follows a '/' left out), and loses the earlier one's
// digits. So a line whose pattern a later line repeats is left out; a line read in several pieces
// (the encoding's with more than 19 bytes, a pattern of 98 bytes with a
// carriage return) is kept, and what repeats its pieces is left out (the
// later one of two such lines, but a NEXTLEVEL that starts it, so that the
// levels stay as the patterns were keyed); in a long comment each later piece starts
// with '%', so that libhyphen reads all of it as comments. (A hash, not a
// tree, and storage kept from one input to the next: this runs for every
// input, and a tree's string comparisons cost more than loading the
// patterns.)
std::string without_repeated_patterns(const uint8_t* file, std::size_t size) {
    struct Piece {
        std::size_t start;
        std::size_t end;   // with its line feed
        std::size_t line;  // the file's line it is read from
        std::size_t key;   // into key_at; none for a piece that is no pattern
        bool pinned;       // a piece of a line read in several: kept with its line
    };
    struct Line {
        std::size_t start;
        std::size_t end;
        std::size_t pieces;
        bool dropped;
    };
    constexpr std::size_t none = SIZE_MAX;
    static std::string text;  // the file, long comments marked
    static std::vector<Line> lines;
    static std::vector<Piece> pieces;
    static std::string keys;  // each pattern's level and letters, one after the other
    static std::vector<std::pair<std::size_t, std::size_t>> key_at;  // start, length in keys
    text.assign(reinterpret_cast<const char*>(file), size);
    lines.clear();
    pieces.clear();
    keys.clear();
    key_at.clear();
    for (std::size_t at = 0; at < size;) {
        const void* feed = std::memchr(text.data() + at, '\n', size - at);
        const std::size_t end =
            feed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(feed) - text.data()) + 1
                            : size;
        const bool comment = !lines.empty() && text[at] == comment_mark;
        for (std::size_t from = at, read = lines.empty() ? encoding_read : line_read; from < end;
             read = line_read) {
            const std::size_t to = std::min(from + read, end);
            if (comment && from > at && text[from] != '\n') {
                text[from] = comment_mark;
            }
            pieces.push_back(Piece{from, to, lines.size(), none, false});
            from = to;
        }
        lines.push_back(Line{at, end, 0, false});
        at = end;
    }
    int level = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        Piece& p = pieces[i];
        Line& l = lines[p.line];
        ++l.pieces;
        p.pinned = p.end - p.start < l.end - l.start;
        std::string_view read(text.data() + p.start, p.end - p.start);
        if (!read.empty() && read.back() == '\n') {
            read.remove_suffix(1);
        }
        bool keyword = false;
        for (const char* name : keywords) {
            keyword = keyword || read.starts_with(name);
        }
        if (read.starts_with(next_level)) {
            ++level;  // a new level: its patterns are keyed apart
        }
        const bool pattern = !read.starts_with(comment_mark) && !keyword && !read.starts_with(next_level);
        if (i == 0 || !pattern) {
            continue;  // the encoding's name, a comment, a keyword
        }
        p.key = key_at.size();
        const std::size_t from = keys.size();
        keys += std::to_string(level);
        keys.push_back(':');
        for (std::size_t c = 0; c < read.size() && static_cast<uint8_t>(read[c]) > ' ' && read[c] != '/';
             ++c) {
            if (read[c] < '0' || read[c] > '9') {
                keys.push_back(read[c]);
            }
        }
        key_at.emplace_back(from, keys.size() - from);
    }
    // the piece that holds each key, through an open-addressed index of
    // piece numbers (plus one; 0 is free) made anew in storage kept from
    // input to input: a node for each key would be an allocation each, and
    // an input with more keys than the one before would then cost a leak
    // scan
    const auto key_of = [&](std::size_t piece) {
        const auto [from, length] = key_at[pieces[piece].key];
        return std::string_view(keys).substr(from, length);
    };
    static std::vector<std::size_t> slots;
    std::size_t capacity = 16;
    while (capacity < 2 * key_at.size()) {
        capacity *= 2;
    }
    slots.assign(capacity, 0);
    const auto slot_of = [&](std::size_t piece) {
        const std::string_view key = key_of(piece);
        std::size_t slot = std::hash<std::string_view>{}(key) & (capacity - 1);
        while (slots[slot] != 0 && key_of(slots[slot] - 1) != key) {
            slot = (slot + 1) & (capacity - 1);
        }
        return slot;
    };
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        if (p.key == none || lines[p.line].dropped) {
            continue;
        }
        std::size_t& holder = slots[slot_of(i)];
        const bool held_by_pinned = holder != 0 && pieces[holder - 1].pinned;
        if (!p.pinned) {
            holder = held_by_pinned ? holder : i + 1;  // the later line holds
        } else if (held_by_pinned) {
            lines[p.line].dropped = true;  // two lines in pieces: the first holds
        } else {
            holder = i + 1;
        }
    }
    std::string kept;
    kept.reserve(size);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        const Line& l = lines[p.line];
        const bool keep = l.pieces > 1 ? !l.dropped : p.key == none || slots[slot_of(i)] == i + 1;
        if (keep) {
            kept.append(text, p.start, p.end - p.start);
        } else if (p.start == l.start && std::string_view(text).substr(p.start).starts_with(next_level)) {
            // a level's line left out with the rest it was read with: the
            // level stays, as its patterns were keyed
            kept += next_level;
            kept.push_back('\n');
        }
    }
    return kept;
}

// True when bytes, a pattern file, names an encoding the module's words
// are given to libhyphen in (in any other, patterns load and no word is
// found in them).
bool readable_encoding(const std::string& bytes) {
    std::string first = bytes.substr(0, bytes.find('\n'));
    if (!first.empty() && first.back() == '\r') {
        first.pop_back();
    }
    return components::pattern_encoding(first) != components::PatternEncoding::other;
}

uint16_t call(vpc::Machine& m, uint16_t segment, uint16_t function) {
    Registers regs{};
    regs.cx = function;
    regs.es = segment;
    regs.bx = request_at;
    regs.ss = segment;
    regs.sp = stack_top;
    m.far_call(FarAddress{0, segment}, regs);
    return regs.ax;
}

// Function 0 for word: false for no result; a result is checked.
bool hyphenate(vpc::Machine& m, uint16_t segment, const std::string& word) {
    m.memory.write_block(segment, word_at, word.data(), word.size());
    m.memory.write16(segment, request_at, static_cast<uint16_t>(word.size()));
    m.memory.fill(segment, result_at, guard, exchange::buffer_size + guard_bytes);
    const uint16_t ax = call(m, segment, exchange::function_hyphenate);
    for (std::size_t i = 0; i < guard_bytes; ++i) {
        if (m.memory.read8(segment, static_cast<uint16_t>(result_at + exchange::buffer_size + i)) != guard) {
            fail("written past the result buffer");
        }
    }
    if (ax != exchange::answer_done) {
        return false;
    }
    const std::string result = m.memory.read_text(segment, result_at, exchange::buffer_size);
    if (result.size() >= exchange::buffer_size) {
        fail("a result with no terminator within 50 bytes");
    }
    std::string unmarked;
    for (char c : result) {
        if (c != static_cast<char>(exchange::mark_hyphen)) {
            unmarked.push_back(c);
        }
    }
    if (unmarked != word) {
        fail("a result that is not the word");
    }
    // a non-standard point is a point of the result, its letters within the word
    for (const host::Replacement& r : components::word_replacements(*bench().module, word)) {
        std::size_t characters = 0;
        bool marked = false;
        for (char c : result) {
            if (c == static_cast<char>(exchange::mark_hyphen)) {
                marked = marked || characters == r.at + 1;
            } else {
                ++characters;
            }
        }
        if (!marked || r.from > r.at + 1 || r.from + r.count < r.at + 1 || r.from + r.count > word.size()) {
            fail("a replacement beside no point of the word, or beyond the word");
        }
    }
    return true;
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // no compiled patterns kept for the inputs: a folder that cannot be made
    setenv("XDG_CACHE_HOME", "/proc/silbora-fuzz-no-cache", 1);
    bench();
    return 0;
}

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const auto* end_of_name = static_cast<const uint8_t*>(std::memchr(data + 1, 0, size - 1));
    if (end_of_name == nullptr || static_cast<std::size_t>(end_of_name - data - 1) > name_limit) {
        return 0;
    }
    const std::string name(reinterpret_cast<const char*>(data + 1),
                           static_cast<std::size_t>(end_of_name - data - 1));
    const uint8_t* file = end_of_name + 1;
    const std::size_t file_size = size - static_cast<std::size_t>(file - data);
    const bool wrote = (data[0] & write_file_bit) != 0;
    if (wrote) {
        const std::string kept = without_repeated_patterns(file, file_size);
        fuzz::write_file(bench().base / "PAT" / "FUZZ.DIC", kept);
    } else {
        std::error_code ec;
        fs::remove(bench().base / "PAT" / "FUZZ.DIC", ec);
    }

    Bench& b = bench();
    vpc::Machine& m = b.machine;
    b.fresh->restore(m);
    if ((data[0] & in_pat_bit) != 0) {
        m.dos_files.current_directory = "\\PAT";
    }
    const uint8_t thunk[] = {vpc::thunk_byte_0, vpc::thunk_byte_1,
                             static_cast<uint8_t>(components::hyphen_module_routine & 0xFF),
                             static_cast<uint8_t>(components::hyphen_module_routine >> 8), vpc::retf_opcode};
    m.memory.fill(b.segment, 0, 0, image_name_at);
    m.memory.write_block(b.segment, 0, thunk, sizeof thunk);
    m.memory.write_block(b.segment, image_name_at, name.c_str(), name.size() + 1);
    m.memory.write16(b.segment, request_at + exchange::request_word_offset, word_at);
    m.memory.write16(b.segment, request_at + exchange::request_word_segment, b.segment);
    m.memory.write16(b.segment, request_at + exchange::request_result_offset, result_at);
    m.memory.write16(b.segment, request_at + exchange::request_result_segment, b.segment);
    try {
        const uint16_t started = call(m, b.segment, exchange::function_start);
        const std::string problem = components::patterns_problem(*b.module);
        if ((started == exchange::answer_done) != problem.empty()) {
            fail("a start that answers otherwise than its patterns stand");
        }
        bool any = false;
        for (const char* word : words) {
            any = hyphenate(m, b.segment, word) || any;
        }
        if (!problem.empty() && any) {
            fail("refused patterns give a result");
        }
        if (!problem.empty() && problem.find(": ") == std::string::npos) {
            fail("a refusal without its reason");
        }
        if (problem.empty()) {
            // what loaded is a checked file on the drive or in the system's folder
            std::string bytes;
            std::string why;
            if (!components::read_pattern_file(m, name, bytes, why)) {
                fail("patterns loaded from a file that is refused: " + why);
            }
            if (!any && readable_encoding(bytes)) {
                fail("loaded patterns give no result");
            }
        }
        call(m, b.segment, exchange::function_finish);
    } catch (const vpc::MachineFault& fault) {
        fail(fault.what());
    }
    return 0;
}
