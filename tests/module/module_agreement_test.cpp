// The hyphenation module stand-in against libhyphen called directly:
// every word of the system's word list that code page 437 holds, hyphenated
// by both at the limits the program uses and at the patterns' own.
#include <gtest/gtest.h>
#include <hyphen.h>
#include <iconv.h>

#include <algorithm>
#include <clocale>
#include <cwchar>
#include <cwctype>
#include <fstream>
#include <string>
#include <vector>

#include "support/module_rig_support.h"

namespace {

using namespace module_rig;

constexpr const char* pattern_file = "/usr/share/hyphen/hyph_en_US.dic";
constexpr const char* word_list = "/usr/share/dict/american-english";  // wamerican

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

    bool ready() const {
        // iconv's failure value is (iconv_t)-1
        return dict_ != nullptr &&
               to_cp437_ != reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
    }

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

}  // namespace
