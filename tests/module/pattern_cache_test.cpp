// The compiled patterns in the cache: a language's points the same from the
// compiled form as from libhyphen's own load, and a damaged or hostile
// cache file refused (never a crash, never other points), written with the
// modes asked for and skipped when it cannot be written.
#include "components/module/pattern_cache.h"

#include <gtest/gtest.h>
#include <hyphen.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "components/module/pattern_file.h"

namespace {

using components::compile_patterns;
using components::free_compiled_patterns;
using components::load_compiled_patterns;

// A file that cannot be opened gives an empty string rather than an error; the word-list test
// relies on that to skip a language that is not installed.
std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Takes the bytes by value because fmemopen wants a writable pointer. libhyphen has read
// everything by the time the stream is closed, so the dictionary does not depend on this buffer.
// The caller owns the result and frees it with hnj_hyphen_free.
HyphenDict* fresh(std::string bytes) {
    FILE* in = fmemopen(bytes.data(), bytes.size(), "r");
    HyphenDict* dict = hnj_hyphen_load_file(in);
    std::fclose(in);
    return dict;
}

// The digit array libhyphen gives word with dict, then each non-standard
// point's replacement (where, the text, libhyphen's pos and cut).
std::string hyphens(HyphenDict* dict, const std::string& word) {
    // libhyphen asks for a buffer five bytes longer than the word. Only the first word.size()
    // bytes are compared later, so the padding never counts as a difference.
    std::vector<char> out(word.size() + 5, '0');
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    // The three arrays start as null and libhyphen allocates them only when the word meets a
    // non-standard pattern, so null afterwards means plain digits alone.
    hnj_hyphen_hyphenate2(dict, word.c_str(), static_cast<int>(word.size()), out.data(), nullptr, &rep, &pos,
                          &cut);
    std::string found(out.data(), word.size());
    if (rep != nullptr) {
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (rep[i] != nullptr) {
                // Each replacement is appended as " where:text,pos,cut". The digits hold no space,
                // so a space anywhere in the result shows that the word had a replacement; the
                // word-list test counts on this.
                found += " " + std::to_string(i) + ":" + rep[i] + "," + std::to_string(pos[i]) + "," +
                         std::to_string(cut[i]);
            }
            // Every replacement text is an allocation of its own, so the entries go before the
            // array that holds them. Null entries are harmless to free.
            std::free(rep[i]);
        }
    }
    std::free(rep);
    std::free(pos);
    std::free(cut);
    return found;
}

// One row of the word-list test: a pattern file by its name in /usr/share/hyphen, and the words to
// try by full path.
struct Language {
    const char* patterns;
    const char* words;  // a word list, or a hunspell dictionary (.dic)
    bool non_standard;  // its patterns have replacements, which words meet
};

class CompiledPatterns : public testing::TestWithParam<Language> {};

// Every installed language, each with its word list, every word of it
// (lower-cased as the module looks words up): the same digits and the same
// replacements from the compiled form as from libhyphen's own load.
TEST_P(CompiledPatterns, GiveLibhyphensPointsOverTheWordList) {
    const Language& language = GetParam();
    const std::string source = read_whole(std::string("/usr/share/hyphen/") + language.patterns);
    std::ifstream list(language.words);
    // A missing pattern file reads as empty and a missing list fails its stream; either one skips
    // the language, so the test can run on a machine with only some of them.
    if (source.empty() || !list) {
        GTEST_SKIP() << language.patterns << " or " << language.words << " not installed";
    }
    const std::string words_path = language.words;
    // The length is checked first because size() - 4 would wrap around for a shorter path and make
    // substr throw.
    const bool hunspell = words_path.size() > 4 && words_path.substr(words_path.size() - 4) == ".dic";
    HyphenDict* loaded = fresh(source);
    ASSERT_NE(loaded, nullptr);
    // The compiled form is made from both the loaded dictionary and the source text, and the
    // loader is given the same text again: it refuses a form made from other patterns.
    const std::string compiled = compile_patterns(*loaded, source);
    HyphenDict* cached = load_compiled_patterns(compiled, source);
    ASSERT_NE(cached, nullptr);
    std::string word;
    if (hunspell) {
        std::getline(list, word);  // the count
    }
    std::size_t words = 0;
    std::size_t differ = 0;
    std::size_t replaced = 0;
    while (std::getline(list, word)) {
        if (hunspell) {
            // Cuts the affix flags and any further fields from a hunspell entry: "word/AB" becomes
            // "word". With no separator, find_first_of gives npos and the whole line stays.
            word = word.substr(0, word.find_first_of("/\t "));
        }
        // Only the ASCII letters are lowered. The bytes of accented letters pass unchanged, so a
        // multi-byte UTF-8 character is never broken and the locale plays no part.
        for (char& c : word) {
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        // The size is in bytes, so a word with accented UTF-8 letters reaches the limit with fewer
        // characters. Skipped words are not counted in words.
        if (word.empty() || word.size() > 90) {
            continue;
        }
        ++words;
        const std::string from_cache = hyphens(cached, word);
        // Differences are counted instead of expected word by word, so a broken form fails with
        // one number and not with a message for each of many thousand words.
        differ += hyphens(loaded, word) != from_cache ? 1 : 0;
        replaced += from_cache.find(' ') != std::string::npos ? 1 : 0;
    }
    // Without this floor an empty or wrongly parsed list would pass, as no words means no
    // differences.
    EXPECT_GT(words, 1000u);
    EXPECT_EQ(differ, 0u);
    if (language.non_standard) {
        // Makes sure the words really reached the replacement patterns; otherwise equal digits
        // alone would satisfy the check above.
        EXPECT_GT(replaced, 100u);
    }
    // Each dictionary goes back to the side that made it: libhyphen frees its own load, and
    // free_compiled_patterns frees what load_compiled_patterns returned.
    hnj_hyphen_free(loaded);
    free_compiled_patterns(cached);
}

INSTANTIATE_TEST_SUITE_P(EachLanguage, CompiledPatterns,
                         testing::Values(Language{"hyph_de_DE.dic", "/usr/share/dict/ngerman", false},
                                         Language{"hyph_en_US.dic", "/usr/share/dict/american-english",
                                                  false},
                                         Language{"hyph_en_GB.dic", "/usr/share/dict/british-english", false},
                                         Language{"hyph_es_ES.dic", "/usr/share/dict/spanish", false},
                                         Language{"hyph_it_IT.dic", "/usr/share/dict/italian", false},
                                         Language{"hyph_nl_NL.dic", "/usr/share/dict/dutch", false},
                                         Language{"hyph_sv_SE.dic", "/usr/share/dict/swedish", false},
                                         Language{"hyph_hu_HU.dic", "/usr/share/hunspell/hu_HU.dic", true},
                                         Language{"hyph_ca_ES.dic", "/usr/share/hunspell/ca_ES.dic", true}),
                         [](const testing::TestParamInfo<Language>& info) {
                             // Skips the five characters "hyph_" and takes the next five, so
                             // "hyph_de_DE.dic" gives the test name "de_DE". Names must differ
                             // within the suite, so two rows may not share a language code.
                             std::string name = std::string(info.param.patterns).substr(5, 5);
                             return name;
                         });

// Every installed pattern file the check takes: its compiled form passes
// every rule of the reader, so a real file's cache is never refused.
std::vector<std::string> installed_pattern_files() {
    // Called while the tests are being registered, before any of them runs. The error code keeps a
    // missing folder from throwing; the list is then empty.
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/hyphen", error)) {
        // Links are passed over, so a file that is also reachable under another name in the folder
        // is not tested twice.
        if (entry.path().extension() == ".dic" && !entry.is_symlink()) {
            files.push_back(entry.path().filename().string());
        }
    }
    // Directory order is unspecified; sorting keeps the order of the tests the same from run to
    // run.
    std::sort(files.begin(), files.end());
    return files;
}

class EachPatternFile : public testing::TestWithParam<std::string> {};

TEST_P(EachPatternFile, ItsCompiledFormLoads) {
    const std::string source = read_whole("/usr/share/hyphen/" + GetParam());
    std::string why;
    // Only files that pass the shape check have to load from their compiled form. The others are
    // skipped, with the check's own reason in the message.
    if (!components::check_pattern_shape(source, why)) {
        GTEST_SKIP() << GetParam() << ": " << why;
    }
    HyphenDict* loaded = fresh(source);
    ASSERT_NE(loaded, nullptr);
    const std::string compiled = compile_patterns(*loaded, source);
    HyphenDict* cached = load_compiled_patterns(compiled, source);
    EXPECT_NE(cached, nullptr) << GetParam();
    free_compiled_patterns(cached);
    hnj_hyphen_free(loaded);
}

INSTANTIATE_TEST_SUITE_P(Installed, EachPatternFile, testing::ValuesIn(installed_pattern_files()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // Every name here ends in ".dic", as the listing filters on it, so
                             // taking off four characters always leaves the bare name.
                             std::string name = info.param.substr(0, info.param.size() - 4);
                             for (char& c : name) {
                                 // Test names may hold only letters, digits and underscores. The
                                 // cast matters because isalnum is undefined for a negative char.
                                 c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
                             }
                             return name;
                         });

// Small, but with each thing the tests damage: no-hyphen strings, both limits, plain patterns, one
// anchored at the word's start, and two replacements, one of them next to a two-byte character.
// The refusal cases depend on this text, so a change here can move or remove what they poke.
constexpr const char* small_patterns =
    "UTF-8\nNOHYPHEN -,x\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\n1ba\na1\nb1c\n.ab4\ns1sz/sz=sz,1,3\n"
    "l\u00b79l/=,2,1\n";
// Between them the words hold a hyphen, the x of the NOHYPHEN line, repeated plain matches, and
// the letters of both replacement patterns, alone and together.
constexpr const char* probe_words[] = {"abacab", "ab-cab",      "abxab",       "cabbac",
                                       "ab",     "bcbcbcba",    "aaaa",        "asszony",
                                       "assz",   "col\u00b7la", "l\u00b7lssz", "ssz-col\u00b7l"};

// Offsets in the small fixture's compiled form.
constexpr std::size_t version_at = 8;
// The header takes the first 64 bytes, with the version at 8 and the body's length as a 64-bit
// number at 40. The body opens with the four-byte level count, which puts the first level at 68.
constexpr std::size_t level_count_at = 64;
constexpr std::size_t level_at = 68;
// Within a level's head the limits come first, libhyphen's UTF-8 flag is at 4 and the encoding's
// name starts at 5. Four 32-bit sizes follow from 29: no-hyphen bytes, states, transitions and
// string bytes. They end at 29 + 16 = 45, which is level_head.
constexpr std::size_t nohyphen_size_at = level_at + 29;
constexpr std::size_t state_count_at = level_at + 33;
constexpr std::size_t level_head = 45;
// A state is its match, its fallback state and its transition count, four bytes each. A transition
// takes five bytes: the letter, then the target state.
constexpr std::size_t state_size = 12;
constexpr std::size_t repl_size = 10;  // state, text, index, cut
constexpr std::size_t repl_records = 2;

// Copies with memcpy because many fields are unaligned, such as a transition's target one byte
// into its record. Callers name T outright, since it decides how many bytes are overwritten.
template <typename T>
void poke(std::string& bytes, std::size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// The small patterns loaded and compiled, with the places of the parts that the refusal cases
// change. The members are initialised in the order they are declared, and each needs the ones
// above it, so that order must stay.
struct Fixture {
    std::string source = small_patterns;
    HyphenDict* loaded = fresh(source);
    std::string compiled = compile_patterns(*loaded, source);
    std::size_t states_at = 0;  // level 0's state records
    std::size_t trans_at = 0;   // and its transitions
    // the file's own level comes last, its non-standard patterns at the end
    std::size_t repl_count_at = compiled.size() - repl_records * repl_size - 4;
    std::size_t ssz_at = 0;           // the record of s1sz/sz=sz,1,3 (index 0, cut 3)
    std::size_t ll_at = 0;            // of l·9l/=,2,1 (after the l, the two bytes of ·)
    std::size_t second_at = 0;        // the file's own level
    std::size_t second_trans_at = 0;  // its transitions
    std::size_t second_arena_at = 0;  // its strings
    Fixture() {
        uint32_t nohyphen = 0;
        uint32_t states = 0;
        std::memcpy(&nohyphen, compiled.data() + nohyphen_size_at, 4);
        std::memcpy(&states, compiled.data() + state_count_at, 4);
        // A level is laid out as head, no-hyphen strings, states, transitions, strings, then the
        // replacement count and its records. Each start is the one before plus that part's size.
        states_at = level_at + level_head + nohyphen;
        trans_at = states_at + states * state_size;
        // the first level's sizes lead to the second
        const auto field = [&](std::size_t at) {
            uint32_t value = 0;
            std::memcpy(&value, compiled.data() + at, 4);
            return std::size_t{value};
        };
        // The transitions and then the string bytes are stepped over to reach the first level's
        // replacement count. The second level begins after that count and its records, or right
        // after the count when it is 0.
        const std::size_t first_repls_at = trans_at + field(level_at + 37) * 5 + field(level_at + 41);
        second_at = first_repls_at + 4 + field(first_repls_at) * repl_size;
        second_trans_at = second_at + level_head + field(second_at + 29) + field(second_at + 33) * state_size;
        second_arena_at = second_trans_at + field(second_at + 37) * 5;
        for (std::size_t r = 0; r < repl_records; ++r) {
            // The order of the two records is not assumed. They are told apart by the index byte
            // at 8, which is 0 for s1sz and 1 for the l·l pattern, whose replacement starts after
            // the first l.
            const std::size_t at = repl_count_at + 4 + r * repl_size;
            (compiled[at + 8] == 0 ? ssz_at : ll_at) = at;
        }
    }
    ~Fixture() { hnj_hyphen_free(loaded); }
};

// Each case damages a copy of a good compiled form and expects null. Unsealed cases leave the
// checksum as it was; sealed ones make it match again, so the reader has to find the damage by its
// rules for the contents.
TEST(PatternCache, RefusesDamagedAndHostileFiles) {
    struct Case {
        const char* what;
        bool sealed;  // the checksum put right after the change
        // A plain function pointer, so the lambdas capture nothing and get every offset from the
        // fixture passed in.
        void (*change)(std::string& bytes, const Fixture& f);
    };
    const Case cases[] = {
        {"empty", false, [](std::string& b, const Fixture&) { b.clear(); }},
        {"header only", false, [](std::string& b, const Fixture&) { b.resize(64); }},
        {"truncated body", false, [](std::string& b, const Fixture&) { b.pop_back(); }},
        {"a byte more", false, [](std::string& b, const Fixture&) { b.push_back('\0'); }},
        {"magic", false, [](std::string& b, const Fixture&) { b[0] ^= 1; }},
        {"an older version", false, [](std::string& b, const Fixture&) { poke<uint32_t>(b, version_at, 1); }},
        {"flipped body byte", false, [](std::string& b, const Fixture&) { b[b.size() - 3] ^= 0x10; }},
        {"truncated, sealed", true,
         [](std::string& b, const Fixture&) {
             b.pop_back();
             // The stored body length is corrected too, so that neither it nor the checksum gives
             // the cut away: the reader must notice that the last record is a byte short.
             poke<uint64_t>(b, 40, b.size() - 64);
         }},
        {"no levels", true, [](std::string& b, const Fixture&) { poke<uint32_t>(b, level_count_at, 0); }},
        {"huge level count", true,
         [](std::string& b, const Fixture&) { poke<uint32_t>(b, level_count_at, 0xFFFFFFFFu); }},
        {"huge state count", true,
         [](std::string& b, const Fixture&) { poke<uint32_t>(b, state_count_at, 0x7FFFFFFFu); }},
        {"huge transition count", true,
         [](std::string& b, const Fixture& f) { poke<uint32_t>(b, f.states_at + 8, 0xFFFFFFF0u); }},
        {"transition out of range", true,
         [](std::string& b, const Fixture& f) { poke<int32_t>(b, f.trans_at + 1, 1 << 30); }},
        {"transition back to the root", true,
         [](std::string& b, const Fixture& f) { poke<int32_t>(b, f.trans_at + 1, 0); }},
        {"fallback to itself", true,
         [](std::string& b, const Fixture& f) { poke<int32_t>(b, f.states_at + state_size + 4, 1); }},
        {"root with a fallback", true,
         [](std::string& b, const Fixture& f) { poke<int32_t>(b, f.states_at + 4, 0); }},
        {"an empty no-hyphen string", true,
         [](std::string& b, const Fixture& f) {
             // The bytes NUL, "-", NUL before the states become "-", NUL, NUL. The size of the
             // part stays the same, so only the empty string itself is wrong.
             b[f.states_at - 3] = '-';   // the last two strings ("...", "-") run
             b[f.states_at - 2] = '\0';  // together, an empty one after them
         }},
        {"match out of range", true,
         [](std::string& b, const Fixture& f) { poke<uint32_t>(b, f.states_at, 0x7FFFFFF0u); }},
        // the non-standard patterns, held to the pattern file's own rule
        {"replacement past its letters", true, [](std::string& b, const Fixture& f) { b[f.ssz_at + 9] = 4; }},
        {"replacement before the word", true, [](std::string& b, const Fixture& f) { b[f.ssz_at + 8] = -1; }},
        {"replacement cut inside a character", true,
         [](std::string& b, const Fixture& f) { b[f.ll_at + 9] = 1; }},
        {"replacement starting inside a character", true,
         [](std::string& b, const Fixture& f) { b[f.ll_at + 8] = 2; }},
        {"replacement text out of range", true,
         [](std::string& b, const Fixture& f) { poke<uint32_t>(b, f.ssz_at + 4, 0x7FFFFFF0u); }},
        {"two replacements for one state", true,
         [](std::string& b, const Fixture& f) { std::memcpy(b.data() + f.ll_at, b.data() + f.ssz_at, 4); }},
        {"replacement on the root", true,
         [](std::string& b, const Fixture& f) { poke<uint32_t>(b, f.ssz_at, 0); }},
        {"huge replacement count", true,
         [](std::string& b, const Fixture& f) { poke<uint32_t>(b, f.repl_count_at, 0x7FFFFFFFu); }},
        // each level held to what a pattern file gives libhyphen
        {"a limit past any word", true, [](std::string& b, const Fixture&) { b[level_at + 2] = 100; }},
        {"UTF-8 without libhyphen's flag for it", true,
         [](std::string& b, const Fixture&) { b[level_at + 4] = 0; }},
        {"an encoding no first line names", true,
         [](std::string& b, const Fixture& f) {
             // Both levels get the same bad name; with just one changed, the levels would disagree
             // and the case would no longer test the name alone.
             for (const std::size_t at : {level_at, f.second_at}) {
                 std::memcpy(b.data() + at + 5, "UTF 8", 5);
                 // The flag goes with the name: left set, it would be a second thing wrong with
                 // the level.
                 b[at + 4] = 0;
             }
         }},
        {"two encodings", true,
         [](std::string& b, const Fixture&) {
             // Ten bytes take in the name's closing NUL. Only the first level changes, and its
             // flag is cleared to suit, so what is left to refuse is that the two levels name
             // different encodings.
             std::memcpy(b.data() + level_at + 5, "ISO8859-1", 10);
             b[level_at + 4] = 0;
         }},
        {"a control code as a letter", true,
         [](std::string& b, const Fixture& f) { b[f.trans_at] = '\x01'; }},
        {"a digit as a letter", true, [](std::string& b, const Fixture& f) { b[f.second_trans_at] = '7'; }},
        {"a control code in a no-hyphen string", true,
         [](std::string& b, const Fixture&) { b[level_at + level_head] = '\x1b'; }},
        {"a comma in a replacement's text", true,
         [](std::string& b, const Fixture& f) {
             uint32_t text = 0;
             std::memcpy(&text, b.data() + f.ssz_at + 4, 4);
             // The record holds its text as an offset into its own level's strings, so the offset
             // is added to the start of the second level's. The first byte of "sz=sz" becomes a
             // comma.
             b[f.second_arena_at + text] = ',';
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case, so no change carries over to the next one.
        const Fixture f;
        ASSERT_FALSE(f.compiled.empty());
        // An offset still at 0 means that record was not found. The changes would then land in the
        // header and the file be refused for the wrong reason.
        ASSERT_TRUE(f.ssz_at != 0 && f.ll_at != 0);
        // The untouched form has to load first, or a null after the change would prove nothing.
        HyphenDict* good = load_compiled_patterns(f.compiled, f.source);
        ASSERT_NE(good, nullptr);
        free_compiled_patterns(good);
        std::string bytes = f.compiled;
        c.change(bytes, f);
        if (c.sealed) {
            components::seal_compiled_patterns(bytes);
        }
        EXPECT_EQ(load_compiled_patterns(bytes, f.source), nullptr);
    }
    // the right form of other patterns is stale
    const Fixture f;
    // One more pattern line in the source is enough: the compiled bytes are intact, but they
    // belong to other patterns.
    EXPECT_EQ(load_compiled_patterns(f.compiled, std::string(small_patterns) + "c1a\n"), nullptr);
    // libhyphen makes two levels, never one or three
    const auto with_levels = [&](uint32_t count, const std::string& levels) {
        // Builds a file from the good header, a chosen level count and the given levels, then
        // corrects the body length and the checksum, so that only the number of levels can be at
        // fault.
        std::string bytes = f.compiled.substr(0, level_count_at);
        bytes.append(reinterpret_cast<const char*>(&count), sizeof count);
        bytes += levels;
        poke<uint64_t>(bytes, 40, bytes.size() - level_count_at);
        components::seal_compiled_patterns(bytes);
        return bytes;
    };
    const std::string first = f.compiled.substr(level_at, f.second_at - level_at);
    const std::string second = f.compiled.substr(f.second_at);
    // Putting the two levels back together must give the original byte for byte. This shows that
    // the helper builds proper files, so the refusals below come from the count.
    EXPECT_EQ(with_levels(2, first + second), f.compiled);
    EXPECT_EQ(load_compiled_patterns(with_levels(1, second), f.source), nullptr);
    EXPECT_EQ(load_compiled_patterns(with_levels(3, first + second + second), f.source), nullptr);
}

// Random changes, the checksum put right: what loads never crashes a word
// (the sanitizer build watches) and the untouched form gives libhyphen's
// points.
TEST(PatternCache, SurvivesRandomSealedChanges) {
    const Fixture f;
    // A fixed seed, and the standard fixes mt19937's output, so a failing round comes back on
    // every run.
    std::mt19937 random(25);
    for (int round = 0; round < 4000; ++round) {
        std::string bytes = f.compiled;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // Positions start at 64: the header is left alone, as a change there would mostly be
            // refused before the body is read.
            const std::size_t at = 64 + random() % (bytes.size() - 64);
            // About a third of the changes write 0xFF, which turns up large counts and negative
            // numbers far more often than even chance would. The others take the low byte of a
            // random number.
            bytes[at] = static_cast<char>(random() % 3 == 0 ? 0xFF : random());
        }
        components::seal_compiled_patterns(bytes);
        // Null and a dictionary are both accepted here, as a random change may happen to keep
        // every rule.
        HyphenDict* loaded = load_compiled_patterns(bytes, f.source);
        for (const char* word : probe_words) {
            if (loaded != nullptr) {
                // The points are thrown away. A changed form may well give others; what counts is
                // that looking the word up stays within bounds.
                hyphens(loaded, word);
            }
        }
        // Runs for refused rounds too, so free_compiled_patterns has to accept null.
        free_compiled_patterns(loaded);
    }
    HyphenDict* same = load_compiled_patterns(f.compiled, f.source);
    ASSERT_NE(same, nullptr);
    for (const char* word : probe_words) {
        EXPECT_EQ(hyphens(same, word), hyphens(f.loaded, word)) << word;
    }
    free_compiled_patterns(same);
}

// Gives each test an empty folder and removes it afterwards. The process id in the name keeps test
// programs running at the same time apart, and SetUp first clears what an earlier run with the
// same id may have left.
class CacheFolder : public testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("silbora-cache-" + std::to_string(getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    std::filesystem::path root_;
};

TEST_F(CacheFolder, KeepsAPrivateFileAndReadsItBack) {
    const Fixture f;
    // This subfolder is deliberately not created in SetUp: the first read must cope without it,
    // and keep_cached_patterns must make it.
    const std::string folder = (root_ / "silbora").string();
    EXPECT_EQ(components::cached_patterns(folder, f.source), nullptr);
    ASSERT_TRUE(components::keep_cached_patterns(folder, *f.loaded, f.source));
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // The mask drops the file-type bits, leaving the permissions: the folder is open to its owner
    // alone, and the file below likewise, without the execute bit.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // The test does not know how the cache names its files, so it lists the folder and uses
        // whatever it finds.
        files.push_back(entry.path());
    }
    ASSERT_EQ(files.size(), 1u);  // no temporary left behind
    ASSERT_EQ(stat(files[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    HyphenDict* cached = components::cached_patterns(folder, f.source);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(hyphens(cached, "abacab"), hyphens(f.loaded, "abacab"));
    free_compiled_patterns(cached);

    // a damaged file there is refused, and a fresh keep puts it right
    std::ofstream(files[0], std::ios::binary | std::ios::trunc) << "damaged";
    EXPECT_EQ(components::cached_patterns(folder, f.source), nullptr);
    // Keeping again must replace the bad file that already has this name, not take its presence as
    // a reason to do nothing.
    ASSERT_TRUE(components::keep_cached_patterns(folder, *f.loaded, f.source));
    cached = components::cached_patterns(folder, f.source);
    EXPECT_NE(cached, nullptr);
    free_compiled_patterns(cached);
}

TEST_F(CacheFolder, SkipsAFolderThatCannotBeWritten) {
    const Fixture f;
    // beneath a regular file (what a full or read-only home comes to)
    std::ofstream(root_ / "file") << "x";
    // A path through a regular file cannot be created even by root, whom permission bits would not
    // stop, so the test gives the same result for any user.
    EXPECT_FALSE(
        components::keep_cached_patterns((root_ / "file" / "silbora").string(), *f.loaded, f.source));
    // Reading from the same impossible place is an ordinary miss, as with a folder that does not
    // exist yet.
    EXPECT_EQ(components::cached_patterns((root_ / "file" / "silbora").string(), f.source), nullptr);
    EXPECT_FALSE(components::keep_cached_patterns("", *f.loaded, f.source));
}

}  // namespace
