// The walk against libhyphen itself: over each installed language's word
// list (a sample; SILBORA_FULL_AGREEMENT=1 runs the whole lists), with the
// limits the module uses and with wider ones, the walk's points must be
// libhyphen's, word for word.
#include <gtest/gtest.h>
#include <hyphen.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/iconv_text.h"
#include "host/pattern_walk.h"

namespace {

// Feeds the bytes of one pattern file both to libhyphen and to the walk's own reader, then
// compares the two on words taken from the matching list. Words are recoded to the pattern file's
// encoding first, so both sides get identical bytes. Each side's answer is brought to one flag per
// character, true where a hyphen may follow, and the two vectors are compared whole. The marked
// spelling is built only for words that differ.
constexpr std::size_t sample_size = 6000;
constexpr std::size_t longest_word = 49;

struct Language {
    const char* file;
    const char* word_list;
};

struct FreeDict {
    void operator()(HyphenDict* d) const { hnj_hyphen_free(d); }
};

// A file that cannot be opened yields an empty string, which the test takes as "not installed".
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes the limits into every level of the dictionary as well as passing them, so minimums from
// the pattern file cannot narrow the result. The dictionary is changed for good, but each call
// writes its limits afresh, so one limit set does not leak into the next.
std::vector<bool> libhyphen_points(HyphenDict* dict, const std::string& word, const host::walk::Limits& l) {
    for (HyphenDict* level = dict; level != nullptr; level = level->nextlevel) {
        level->lhmin = static_cast<char>(l.left);
        level->rhmin = static_cast<char>(l.right);
        level->clhmin = static_cast<char>(l.compound_left);
        level->crhmin = static_cast<char>(l.compound_right);
    }
    std::vector<char> hyphens(word.size() + 5, '0');
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    hnj_hyphen_hyphenate3(dict, word.c_str(), static_cast<int>(word.size()), hyphens.data(), nullptr, &rep,
                          &pos, &cut, l.left, l.right, l.compound_left, l.compound_right);
    // The replacement arrays stay null unless libhyphen had a spelling change to report. When
    // present, they belong to the caller, with one slot per byte of the word.
    if (rep != nullptr) {
        for (std::size_t i = 0; i < word.size(); ++i) {
            std::free(rep[i]);
        }
        std::free(rep);
    }
    std::free(pos);
    std::free(cut);
    std::vector<bool> points;
    // In UTF-8 the results are per character, so continuation bytes (10xxxxxx) are not counted:
    // "né" is three bytes but two characters.
    const std::size_t characters =
        dict->utf8 != 0 ? static_cast<std::size_t>(std::count_if(
                              word.begin(), word.end(),
                              [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }))
                        : word.size();
    for (std::size_t i = 0; i < characters; ++i) {
        // An odd digit allows a break: '1' is 0x31, low bit set, while '2' is 0x32. The last
        // character is never a point.
        points.push_back(i + 1 < characters && (hyphens[i] & 1) != 0);
    }
    return points;
}

std::string marked(const std::string& word, const std::vector<bool>& points, bool utf8) {
    std::string out;
    std::size_t c = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        out.push_back(word[i]);
        // A hyphen may go in only after a character's final byte, so a UTF-8 sequence is never
        // split.
        const bool last =
            i + 1 == word.size() || !utf8 || (static_cast<unsigned char>(word[i + 1]) & 0xC0) != 0x80;
        if (last) {
            if (c < points.size() && points[c]) {
                out.push_back('-');
            }
            ++c;
        }
    }
    return out;
}

TEST(WalkAgreement, TheWalkGivesLibhyphensPointsOverEveryInstalledLanguage) {
    const Language languages[] = {
        {"/usr/share/hyphen/hyph_en_US.dic", "/usr/share/dict/american-english"},
        {"/usr/share/hyphen/hyph_en_GB.dic", "/usr/share/dict/british-english"},
        {"/usr/share/hyphen/hyph_nl_NL.dic", "/usr/share/dict/dutch"},
        {"/usr/share/hyphen/hyph_sv_SE.dic", "/usr/share/dict/swedish"},
        {"/usr/share/hyphen/hyph_es_ES.dic", "/usr/share/dict/spanish"},
        {"/usr/share/hyphen/hyph_it_IT.dic", "/usr/share/dict/italian"},
        {"/usr/share/hyphen/hyph_de_DE.dic", "/usr/share/dict/ngerman"},
    };
    // Only the variable's presence counts; setting it to 0 also runs the whole lists.
    const bool full = std::getenv("SILBORA_FULL_AGREEMENT") != nullptr;
    const host::walk::Limits limit_sets[] = {{1, 1, 1, 1}, {2, 3, 2, 2}};
    std::size_t languages_run = 0;
    for (const Language& l : languages) {
        const std::string text = read_all(l.file);
        const std::string list = read_all(l.word_list);
        if (text.empty() || list.empty()) {
            std::printf("%s or %s not installed, skipped\n", l.file, l.word_list);
            continue;
        }
        ++languages_run;
        FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        ASSERT_NE(in, nullptr);
        std::unique_ptr<HyphenDict, FreeDict> dict(hnj_hyphen_load_file(in));
        std::fclose(in);
        ASSERT_NE(dict, nullptr) << l.file;
        const host::walk::PatternSet set = host::walk::read_patterns(text);
        std::vector<std::string> words;
        for (std::size_t at = 0; at < list.size();) {
            std::size_t end = list.find('\n', at);
            end = end == std::string::npos ? list.size() : end;
            std::string word = list.substr(at, end - at);
            at = end + 1;
            std::string encoded = word;
            if (!set.utf8 && !host::iconv_text(set.encoding, "UTF-8", word, encoded)) {
                continue;
            }
            // the program's words hold letters, never digits or blanks
            const bool typeable = word.find_first_of("0123456789 \t") == std::string::npos;
            // The length limit is in bytes: 49 for a single-byte encoding, 98 for UTF-8.
            if (typeable && !encoded.empty() && encoded.size() <= longest_word * (set.utf8 ? 2 : 1)) {
                words.push_back(encoded);
            }
        }
        // Integer division makes the sample at least sample_size: 100000 words give step 16 and
        // 6250 words, while 11999 give step 1 and all of them.
        const std::size_t step = full || words.size() <= sample_size ? 1 : words.size() / sample_size;
        std::size_t differ = 0;
        std::size_t tried = 0;
        for (const host::walk::Limits& limits : limit_sets) {
            for (std::size_t i = 0; i < words.size(); i += step) {
                const std::string& word = words[i];
                ++tried;
                const std::vector<bool> expected = libhyphen_points(dict.get(), word, limits);
                const std::vector<bool> found =
                    host::walk::character_points(set, host::walk::walk_word(set, word, limits));
                // Every difference is counted, but only a language's first ten are printed, across
                // both limit sets.
                if (found != expected && ++differ <= 10) {
                    ADD_FAILURE() << l.file << ": " << word << " libhyphen "
                                  << marked(word, expected, set.utf8) << " walk "
                                  << marked(word, found, set.utf8);
                }
            }
        }
        std::printf("%s: %zu words walked, %zu differ\n", l.file, tried, differ);
        EXPECT_EQ(differ, 0u) << l.file;
    }
    // With nothing compared, the test reports a skip instead of a pass.
    if (languages_run == 0) {
        GTEST_SKIP() << "no pattern file with its word list installed";
    }
}

}  // namespace
