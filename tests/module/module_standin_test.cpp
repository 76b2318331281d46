// The hyphenation module stand-in, entered as the program enters it: its
// load image in an 8 KiB block, a far call with CX = function and ES:BX = a
// request in a caller's segment, a small resident found by its marker. Its
// results are checked against libhyphen called directly over the word list.
#include "components/module/module_standin.h"

#include <gtest/gtest.h>
#include <hyphen.h>
#include <iconv.h>

#include <clocale>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "contracts/module.h"
#include "module/test_resident.h"

namespace {

using platform::FarAddress;
using platform::Registers;
using test_support::ResidentLimits;

namespace exchange = contracts::module;
using exchange::function_finish;
using exchange::function_hyphenate;
using exchange::function_restart;
using exchange::function_start;
using exchange::module_paragraphs;
constexpr uint16_t request_offset = 0x0100;
constexpr uint16_t word_offset = 0x0200;
constexpr uint16_t result_offset = 0x0300;
constexpr uint16_t caller_stack_top = 0xFFF0;
constexpr std::size_t buffer_size = exchange::buffer_size;
constexpr std::size_t guard_size = 16;
constexpr uint8_t guard_byte = 0xA5;
constexpr uint8_t mark = exchange::mark_hyphen;
constexpr const char* pattern_file = "/usr/share/hyphen/hyph_en_US.dic";
constexpr const char* word_list = "/usr/share/dict/words";

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

struct Answer {
    uint16_t ax;
    std::vector<uint8_t> result;  // up to the terminator
};

// A machine with the module loaded and a caller's segment holding the
// request and the two 50-byte buffers.
class Rig {
public:
    explicit Rig(const ResidentLimits& limits) {
        components::install_hyphen_module(m);
        resident = test_support::start_test_resident(m, limits);
        uint16_t largest = 0;
        module_segment = m.dos_memory.allocate(module_paragraphs, largest);
        caller_segment = m.dos_memory.allocate(0x1000, largest);
        const std::vector<uint8_t> image = read_file(SILBORA_DATA "/drive/QUILMAR/USDICT.DH1");
        EXPECT_FALSE(image.empty());
        EXPECT_LE(image.size(), exchange::module_bytes);
        m.memory.write_block(module_segment, 0, image.data(), image.size());
        m.memory.write16(caller_segment, request_offset + exchange::request_word_offset, word_offset);
        m.memory.write16(caller_segment, request_offset + exchange::request_word_segment, caller_segment);
        m.memory.write16(caller_segment, request_offset + exchange::request_result_offset, result_offset);
        m.memory.write16(caller_segment, request_offset + exchange::request_result_segment, caller_segment);
        m.trace = [this](const std::string& line) { trace.push_back(line); };
    }

    uint16_t call(uint16_t function) {
        Registers regs{};
        regs.cx = function;
        regs.es = caller_segment;
        regs.bx = request_offset;
        regs.ds = caller_segment;
        regs.ss = caller_segment;
        regs.sp = caller_stack_top;
        m.far_call(FarAddress{0, module_segment}, regs);
        return regs.ax;
    }

    // Function 0 for word; the bytes after the 50-byte buffer must stay as
    // they were.
    Answer hyphenate(const std::vector<uint8_t>& word) {
        m.memory.fill(caller_segment, word_offset, 0, buffer_size);
        m.memory.write_block(caller_segment, word_offset, word.data(),
                             word.size() < buffer_size ? word.size() : buffer_size);
        m.memory.write16(caller_segment, request_offset, static_cast<uint16_t>(word.size()));
        m.memory.fill(caller_segment, result_offset, guard_byte, buffer_size + guard_size);
        Answer a{call(function_hyphenate), {}};
        for (std::size_t i = 0; i < guard_size; ++i) {
            EXPECT_EQ(m.memory.read8(caller_segment, static_cast<uint16_t>(result_offset + buffer_size + i)),
                      guard_byte)
                << "written past the result buffer";
        }
        if (a.ax != 0) {
            const std::string text = m.memory.read_text(caller_segment, result_offset, buffer_size);
            EXPECT_LT(text.size(), buffer_size) << "no terminator inside the result buffer";
            a.result = bytes(text);
        }
        return a;
    }

    vpc::Machine m;
    std::shared_ptr<test_support::TestResident> resident;
    uint16_t module_segment = 0;
    uint16_t caller_segment = 0;
    std::vector<std::string> trace;
};

// libhyphen on its own: the word in UTF-8, looked up in lower case, the
// patterns' minimums lowered to the limits asked for; the marked word in
// code page 437 built from the digit array.
class Reference {
public:
    Reference() : dict_(hnj_hyphen_load(pattern_file)), to_cp437_(iconv_open("CP437", "UTF-8")) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    ~Reference() {
        hnj_hyphen_free(dict_);
        iconv_close(to_cp437_);
    }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    bool ready() const { return dict_ != nullptr && to_cp437_ != reinterpret_cast<iconv_t>(-1); }

    // false when the word has no code page 437 form
    bool cp437(const std::string& utf8, std::vector<uint8_t>& out) {
        std::string in = utf8;
        std::vector<char> buffer(in.size() + 1);
        char* src = in.data();
        std::size_t src_left = in.size();
        char* dst = buffer.data();
        std::size_t dst_left = buffer.size();
        iconv(to_cp437_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(to_cp437_, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1)) {
            return false;
        }
        out.assign(buffer.data(), dst);
        return true;
    }

    std::vector<uint8_t> marked(const std::string& utf8, const std::vector<uint8_t>& typed, int before,
                                int after) {
        std::mbstate_t state{};
        std::wstring wide(utf8.size(), L'\0');
        const char* src = utf8.c_str();
        wide.resize(std::mbsrtowcs(wide.data(), &src, wide.size(), &state));
        std::string lower;
        for (wchar_t c : wide) {
            char out[8];
            std::mbstate_t s{};
            const std::size_t n =
                std::wcrtomb(out, static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))), &s);
            lower.append(out, n);
        }
        for (HyphenDict* level = dict_; level != nullptr; level = level->nextlevel) {
            level->lhmin = static_cast<char>(std::min<int>(before, level->lhmin));
            level->rhmin = static_cast<char>(std::min<int>(after, level->rhmin));
            level->clhmin = static_cast<char>(std::min<int>(before, level->clhmin));
            level->crhmin = static_cast<char>(std::min<int>(after, level->crhmin));
        }
        std::vector<char> hyphens(lower.size() + 5);
        char** rep = nullptr;
        int* pos = nullptr;
        int* cut = nullptr;
        hnj_hyphen_hyphenate3(dict_, lower.c_str(), static_cast<int>(lower.size()), hyphens.data(), nullptr,
                              &rep, &pos, &cut, before, after, before, after);
        EXPECT_EQ(rep, nullptr) << utf8;
        std::vector<uint8_t> result;
        for (std::size_t i = 0; i < typed.size(); ++i) {
            result.push_back(typed[i]);
            if (i + 1 < typed.size() && (hyphens[i] & 1) != 0) {
                result.push_back(mark);
            }
        }
        return result;
    }

private:
    HyphenDict* dict_;
    iconv_t to_cp437_;
};

std::string shown(const std::vector<uint8_t>& marked) {
    std::string s;
    for (uint8_t c : marked) {
        s.push_back(c == mark ? '-' : static_cast<char>(c));
    }
    return s;
}

// Every word of the list that code page 437 can hold at the limits the
// program hands the resident (1 and 1), every fifth at the patterns' own
// (2 and 3).
TEST(HyphenModule, AgreesWithLibhyphenOverTheWordList) {
    std::ifstream list(word_list);
    ASSERT_TRUE(list) << word_list;
    std::vector<std::string> words;
    for (std::string w; std::getline(list, w);) {
        words.push_back(w);
    }
    ASSERT_GT(words.size(), 50000u);
    Reference reference;
    ASSERT_TRUE(reference.ready());

    struct Pass {
        ResidentLimits limits;
        std::size_t step;
    };
    for (const Pass pass : {Pass{{1, 1, 1}, 1}, Pass{{1, 2, 3}, 5}}) {
        const ResidentLimits limits = pass.limits;
        Rig rig(limits);
        ASSERT_EQ(rig.call(function_start), 1);
        ASSERT_EQ(rig.call(function_restart), 1);
        std::size_t compared = 0;
        std::size_t failures = 0;
        for (std::size_t n = 0; n < words.size(); n += pass.step) {
            const std::string& w = words[n];
            std::vector<uint8_t> typed;
            if (!reference.cp437(w, typed) || typed.empty() || typed.size() >= buffer_size) {
                continue;
            }
            const std::vector<uint8_t> expected =
                reference.marked(w, typed, limits.min_before_hyphen, limits.min_after_hyphen);
            const Answer a = rig.hyphenate(typed);
            ++compared;
            if (expected.size() + 1 > buffer_size) {
                EXPECT_EQ(a.ax, 0) << w;
                continue;
            }
            if (a.ax != 1 || a.result != expected) {
                ++failures;
                ADD_FAILURE() << w << " at " << limits.min_before_hyphen << "/" << limits.min_after_hyphen
                              << ": module " << a.ax << " " << shown(a.result) << ", libhyphen "
                              << shown(expected);
                ASSERT_LT(failures, 10u);
            }
        }
        EXPECT_GT(compared, words.size() / pass.step - 100);
    }
}

TEST(HyphenModule, LongestWordsKeepWithinTheResultBuffer) {
    Rig rig(ResidentLimits{1, 1, 1});
    ASSERT_EQ(rig.call(function_start), 1);
    struct Case {
        std::string word;
        uint16_t ax;
        std::string shown;
    };
    const std::vector<Case> cases = {
        // 45 letters and 14 points at these limits: 60 bytes with the terminator
        {"pneumonoultramicroscopicsilicovolcanoconiosis", 0, ""},
        // 38 letters and 11 points: the 50 bytes exactly
        {"supercalifragilisticexpialidociousable", 1, "su-per-cal-ifrag-ilis-tic-ex-pi-ali-do-cious-able"},
        // 39 letters and 11 points: one byte too many
        {"supercalifragilisticexpialidociousaback", 0, ""},
        // 49 characters, the most a word can have, and no point
        {std::string(49, 'a'), 1, std::string(49, 'a')},
    };
    for (const Case& c : cases) {
        const Answer a = rig.hyphenate(bytes(c.word));
        EXPECT_EQ(a.ax, c.ax) << c.word;
        EXPECT_EQ(shown(a.result), c.shown) << c.word;
    }
}

TEST(HyphenModule, CharactersAreGivenBackAsTypedAndOddWordsGetNoResult) {
    Rig rig(ResidentLimits{1, 1, 1});
    ASSERT_EQ(rig.call(function_start), 1);
    struct Case {
        const char* name;
        std::vector<uint8_t> word;
        uint16_t ax;
        std::string shown;
    };
    const std::vector<Case> cases = {
        // capitals look up like their lower case and come back as typed
        {"capitals", bytes("HYPHENATION"), 1, "HY-PHEN-ATION"},
        {"lower case", bytes("hyphenation"), 1, "hy-phen-ation"},
        // code page 437: e acute is 82h, capital E acute 90h
        {"code page 437", {'r', 0x82, 's', 'u', 'm', 0x82}, 1, "r\x82-sum\x82"},
        {"capital e acute", {'R', 0x90, 'S', 'U', 'M', 0x90}, 1, "R\x90-SUM\x90"},
        {"one letter", bytes("a"), 1, "a"},
        {"a mark inside the word", {'a', 'b', mark, 'c', 'd'}, 0, ""},
        {"a terminator inside the word", {'a', 'b', 0, 'c', 'd'}, 0, ""},
        {"empty word", {}, 0, ""},
        {"longer than the word buffer", std::vector<uint8_t>(50, 'a'), 0, ""},
    };
    for (const Case& c : cases) {
        const Answer a = rig.hyphenate(c.word);
        EXPECT_EQ(a.ax, c.ax) << c.name;
        EXPECT_EQ(shown(a.result), c.shown) << c.name;
    }
}

TEST(HyphenModule, LimitsComeFromTheResidentAtFunctionsOneAndThree) {
    Rig rig(ResidentLimits{1, 2, 3});
    ASSERT_EQ(rig.call(function_start), 1);
    EXPECT_EQ(shown(rig.hyphenate(bytes("academy")).result), "acad-emy");
    // the resident now holds other values; function 3 takes them
    rig.resident->limits = ResidentLimits{1, 1, 1};
    ASSERT_EQ(rig.call(function_restart), 1);
    EXPECT_EQ(shown(rig.hyphenate(bytes("academy")).result), "a-cad-e-my");

    // the resident was asked with code 0 and the module's own block, at
    // both functions
    ASSERT_EQ(rig.resident->calls.size(), 2u);
    for (const test_support::ResidentCall& c : rig.resident->calls) {
        EXPECT_EQ(c.code, 0);
        EXPECT_EQ(c.ds, rig.module_segment);
        EXPECT_EQ(c.si, c.bx);
        EXPECT_EQ(c.di, c.bx);
        EXPECT_GE(c.bx, 0x100) << "the resident's block overlaps the load image";
    }
}

TEST(HyphenModule, TouchesNothingOfTheCallersButTheResultBuffer) {
    Rig rig(ResidentLimits{1, 1, 1});
    std::vector<uint8_t> before(0x10000);
    std::vector<uint8_t> after(0x10000);
    rig.m.memory.read_block(rig.caller_segment, 0, before.data(), before.size());
    ASSERT_EQ(rig.call(function_start), 1);
    ASSERT_EQ(rig.call(function_restart), 1);
    rig.m.memory.write_block(rig.caller_segment, word_offset, "syllable", 8);
    rig.m.memory.write16(rig.caller_segment, request_offset, 8);
    ASSERT_EQ(rig.call(function_hyphenate), 1);
    ASSERT_EQ(rig.call(function_finish), 1);
    rig.m.memory.read_block(rig.caller_segment, 0, after.data(), after.size());
    // what the test wrote (the word and its length) and the result buffer
    // may differ; below the stack top only the far return address
    for (std::size_t i = 0; i < before.size(); ++i) {
        const bool request_or_word = (i >= request_offset && i < request_offset + 2) ||
                                     (i >= word_offset && i < word_offset + buffer_size);
        const bool result = i >= result_offset && i < result_offset + buffer_size;
        const bool return_address = i >= caller_stack_top - 4u && i < caller_stack_top;
        if (!request_or_word && !result && !return_address) {
            ASSERT_EQ(before[i], after[i]) << "caller's byte " << i << " changed";
        }
    }
    EXPECT_EQ(rig.m.memory.read_text(rig.caller_segment, result_offset, buffer_size),
              "syl\x16"
              "la\x16"
              "ble");
}

TEST(HyphenModule, FunctionFourReleasesAndEveryCallIsTraced) {
    Rig rig(ResidentLimits{1, 1, 1});
    EXPECT_EQ(rig.hyphenate(bytes("syllable")).ax, 0) << "hyphenated before it was started";
    ASSERT_EQ(rig.call(function_start), 1);
    EXPECT_EQ(rig.hyphenate(bytes("syllable")).ax, 1);
    EXPECT_EQ(rig.call(function_finish), 1);
    EXPECT_EQ(rig.hyphenate(bytes("syllable")).ax, 0) << "hyphenated after function 4";
    EXPECT_EQ(rig.call(2), 0);
    const std::vector<std::string> expected = {
        "module 0 word_length=8 ax=0", "module 1 word_length=8 ax=1", "module 0 word_length=8 ax=1",
        "module 4 word_length=8 ax=1", "module 0 word_length=8 ax=0", "module 2 word_length=8 ax=0",
    };
    EXPECT_EQ(rig.trace, expected);
}

TEST(HyphenModule, WithoutAResidentItStartsWithThePatternsOwnLimits) {
    vpc::Machine m;
    components::install_hyphen_module(m);
    uint16_t largest = 0;
    const uint16_t segment = m.dos_memory.allocate(module_paragraphs, largest);
    const std::vector<uint8_t> image = read_file(SILBORA_DATA "/drive/QUILMAR/USDICT.DH1");
    m.memory.write_block(segment, 0, image.data(), image.size());
    m.memory.write_block(segment, request_offset + 16, "academy", 8);
    m.memory.write16(segment, request_offset, 7);
    m.memory.write16(segment, request_offset + exchange::request_word_offset, request_offset + 16);
    m.memory.write16(segment, request_offset + exchange::request_word_segment, segment);
    m.memory.write16(segment, request_offset + exchange::request_result_offset, request_offset + 32);
    m.memory.write16(segment, request_offset + exchange::request_result_segment, segment);
    const auto call = [&](uint16_t function) {
        Registers regs{};
        regs.cx = function;
        regs.es = segment;
        regs.bx = request_offset;
        regs.ss = segment;
        regs.sp = 0x1F00;
        m.far_call(FarAddress{0, segment}, regs);
        return regs.ax;
    };
    EXPECT_EQ(call(function_start), 0) << "no resident to read the limits from";
    EXPECT_EQ(call(function_hyphenate), 1);
    EXPECT_EQ(m.memory.read_text(segment, request_offset + 32, buffer_size),
              "acad\x16"
              "emy");
}

}  // namespace
