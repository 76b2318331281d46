// The real-mode module's pattern engine against libhyphen for every
// language the DOS package ships: each Debian pattern file prepared for
// its code page, a word list of the language, the points compared at the
// working limits (1 and 1) and at the file's own. A sample
// of each list here; SILBORA_FULL_AGREEMENT=1 takes every word.
#include <gtest/gtest.h>
#include <hyphen.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "components/module/word_points.h"
#include "contracts/prepared.h"
#include "engine/liang.h"
#include "host/codepage.h"
#include "host/dos_languages.h"
#include "host/iconv_text.h"
#include "tools/pattern_builder.h"

namespace {

constexpr std::size_t sample_size = 4000;

uint8_t fetch_from_string(const liang::Patterns& p, uint32_t offset) {
    const auto& bytes = *static_cast<const std::string*>(p.context);
    return offset < bytes.size() ? static_cast<uint8_t>(bytes[offset]) : 0;
}

// A language the package ships (its code page and file from the table of
// DOS languages; US English is the package's own, in code page 437) and a
// word list of it: Debian's own where there is one, else the words of its
// hunspell dictionary.
struct Language {
    const char* code;  // the table's
    const char* word_list;
    const char* list_encoding;  // of a plain list
    int compound = 0;           // the compound limits the file declares
};

// The points as a text of '0' and '1', one per character.
using Points = std::string;

struct Reference {
    HyphenDict* dict;
    const host::CodePage& page;
    const std::array<uint8_t, 256>& fold;
    // the compound limits the file declares, which stay whatever the
    // word's limits (0: none declared, the word's limits hold)
    int compound = 0;
    // the patterns write Romanian's s and t with a comma below, which the
    // page holds by the bytes of those with a cedilla, and never the
    // cedilla letters: the launcher hands libhyphen the comma letters
    bool comma_letters = false;

    Points points(const std::string& word, int before, int after) const {
        const int inner_left = compound != 0 ? compound : before;
        const int inner_right = compound != 0 ? compound : after;
        for (HyphenDict* d = dict; d != nullptr; d = d->nextlevel) {
            d->lhmin = static_cast<char>(std::min<int>(d->lhmin, before));
            d->rhmin = static_cast<char>(std::min<int>(d->rhmin, after));
            d->clhmin = static_cast<char>(compound != 0 ? compound : std::min<int>(d->clhmin, before));
            d->crhmin = static_cast<char>(compound != 0 ? compound : std::min<int>(d->crhmin, after));
        }
        std::string utf8;
        for (char c : word) {
            const char32_t shown = host::text_character(page, fold[static_cast<uint8_t>(c)]);
            const char32_t comma = comma_letters ? host::comma_for(shown) : 0;
            host::append_utf8(utf8, comma != 0 ? comma : shown);
        }
        // in the file's own encoding (its first line, which libhyphen
        // keeps); a letter it lacks as the module's byte that no pattern holds
        std::string encoded = utf8;
        if (dict->utf8 == 0 && !host::iconv_text(dict->cset, "UTF-8", utf8, encoded)) {
            encoded.clear();
            for (char c : word) {
                std::string one;
                std::string in;
                host::append_utf8(in, host::text_character(page, fold[static_cast<uint8_t>(c)]));
                if (!host::iconv_text(dict->cset, "UTF-8", in, one) || one.size() != 1) {
                    one.assign(1, static_cast<char>(components::unmatched_byte(dict)));
                }
                encoded += one;
            }
        }
        std::vector<char> hyphens(encoded.size() + 5);
        char** rep = nullptr;
        int* pos = nullptr;
        int* cut = nullptr;
        hnj_hyphen_hyphenate3(dict, encoded.c_str(), static_cast<int>(encoded.size()), hyphens.data(),
                              nullptr, &rep, &pos, &cut, before, after, inner_left, inner_right);
        if (rep != nullptr) {
            for (std::size_t i = 0; i < encoded.size(); ++i) {
                std::free(rep[i]);
            }
        }
        std::free(rep);
        std::free(pos);
        std::free(cut);
        Points text;
        for (std::size_t i = 0; i < word.size(); ++i) {
            text.push_back(i + 1 < word.size() && (hyphens[i] & 1) != 0 ? '1' : '0');
        }
        return text;
    }
};

// A hunspell dictionary (.dic, a word list where Debian has none of its
// own): its first line counts the words, each word's flags follow a '/',
// and its encoding is the SET line of the .aff beside it.
bool is_hunspell(const std::string& path) {
    return path.size() > 4 && path.substr(path.size() - 4) == ".dic";
}

std::string hunspell_encoding(const std::string& path) {
    std::ifstream aff(path.substr(0, path.size() - 4) + ".aff");
    for (std::string line; std::getline(aff, line);) {
        if (line.compare(0, 4, "SET ") == 0) {
            const std::size_t end = line.find_first_of(" \t\r", 4);
            return line.substr(4, end == std::string::npos ? std::string::npos : end - 4);
        }
    }
    return "UTF-8";
}

// The words of the list that the code page holds, as its bytes.
std::vector<std::string> read_words(const Language& l, const host::CodePage& page, bool full) {
    std::ifstream in(l.word_list, std::ios::binary);
    const bool hunspell = is_hunspell(l.word_list);
    const std::string encoding = hunspell ? hunspell_encoding(l.word_list) : l.list_encoding;
    std::vector<std::string> all;
    std::string count;
    if (hunspell) {
        std::getline(in, count);
    }
    for (std::string line; std::getline(in, line);) {
        if (hunspell) {
            line = line.substr(0, line.find_first_of("/\t \r"));
        }
        if (line.find('-') != std::string::npos) {
            // both machines hyphenate each part between hyphens on its own,
            // where a plain call of libhyphen reads the hyphen as a letter
            // (Catalan's patterns hold some: "u1ir-")
            continue;
        }
        std::string utf8;
        std::string bytes;
        std::string why;
        if (pattern_builder::line_to_utf8(encoding, line, utf8) &&
            host::utf8_to_code_page(utf8, page, bytes, why) && !bytes.empty() &&
            bytes.size() <= liang::longest_word) {
            all.push_back(bytes);
        }
    }
    if (full || all.size() <= sample_size) {
        return all;
    }
    std::vector<std::string> sample;
    const std::size_t step = all.size() / sample_size;
    for (std::size_t i = 0; i < all.size(); i += step) {
        sample.push_back(all[i]);
    }
    return sample;
}

Points engine_points(const liang::Patterns& patterns, const std::string& word, int before, int after) {
    std::vector<uint8_t> found(word.size());
    liang::find_points(patterns, reinterpret_cast<const uint8_t*>(word.data()),
                       static_cast<uint16_t>(word.size()), static_cast<uint16_t>(before),
                       static_cast<uint16_t>(after), found.data());
    Points text;
    for (uint8_t p : found) {
        text.push_back(p != 0 ? '1' : '0');
    }
    return text;
}

std::string marked(const std::string& word, const std::vector<uint8_t>& points) {
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        out += word[i];
        out += points[i] != 0 ? "-" : "";
    }
    return out;
}

// one test a language, so that the languages' word lists go side by side
const Language languages[] = {
    {"en-GB", "/usr/share/dict/british-english", "UTF-8"},
    {"nl-NL", "/usr/share/dict/dutch", "UTF-8"},
    {"sv-SE", "/usr/share/dict/swedish", "ISO8859-1"},
    {"es-ES", "/usr/share/dict/spanish", "UTF-8"},
    {"it-IT", "/usr/share/dict/italian", "UTF-8"},
    // two levels: compounds split first, then each part hyphenated
    {"de-DE", "/usr/share/dict/ngerman", "UTF-8", 2},
    {"en-US", "/usr/share/dict/american-english", "UTF-8"},
    {"pl-PL", "/usr/share/hunspell/pl_PL.dic", nullptr},
    {"cs-CZ", "/usr/share/hunspell/cs_CZ.dic", nullptr},
    {"sk-SK", "/usr/share/hunspell/sk_SK.dic", nullptr},
    {"hr-HR", "/usr/share/hunspell/hr_HR.dic", nullptr},
    {"sl-SI", "/usr/share/hunspell/sl_SI.dic", nullptr},
    {"sr-Latn-RS", "/usr/share/hunspell/sr_Latn_RS.dic", nullptr},
    {"hu-HU", "/usr/share/hunspell/hu_HU.dic", nullptr},
    {"ro-RO", "/usr/share/hunspell/ro_RO.dic", nullptr},
    {"da-DK", "/usr/share/hunspell/da_DK.dic", nullptr},
    {"nb-NO", "/usr/share/hunspell/nb_NO.dic", nullptr},
    {"nn-NO", "/usr/share/hunspell/nn_NO.dic", nullptr},
    {"is-IS", "/usr/share/hunspell/is_IS.dic", nullptr},
    {"ca-ES", "/usr/share/hunspell/ca_ES.dic", nullptr},
    {"gl-ES", "/usr/share/hunspell/gl_ES.dic", nullptr},
    {"af-ZA", "/usr/share/hunspell/af_ZA.dic", nullptr},
    {"id-ID", "/usr/share/hunspell/id_ID.dic", nullptr},
    {"pt-PT", "/usr/share/hunspell/pt_PT.dic", nullptr},
    {"pt-BR", "/usr/share/hunspell/pt_BR.dic", nullptr},
    {"ru-RU", "/usr/share/hunspell/ru_RU.dic", nullptr},
    {"bg-BG", "/usr/share/hunspell/bg_BG.dic", nullptr},
    {"el-GR", "/usr/share/hunspell/el_GR.dic", nullptr},
    {"lt-LT", "/usr/share/hunspell/lt_LT.dic", nullptr},
    {"lv-LV", "/usr/share/hunspell/lv_LV.dic", nullptr},
};

// The engine gives libhyphen's points on every word of each language's
// list that its code page holds, at 1/1 and at the file's own limits: one
// meaning of a pattern file on both machines.
// NOLINTNEXTLINE(readability-identifier-naming): the name GoogleTest prints a parameter by
void PrintTo(const Language& l, std::ostream* out) { *out << l.code; }

class EachLanguage : public ::testing::TestWithParam<Language> {};

TEST_P(EachLanguage, EngineGivesLibhyphensPointsOnEveryWord) {
    const Language& l = GetParam();
    const char* full_run = std::getenv("SILBORA_FULL_AGREEMENT");
    const bool full = full_run != nullptr && std::string(full_run) == "1";
    const host::DosLanguage* shipped = host::find_dos_language(l.code);
    const bool own = std::string(l.code) == "en-US";
    ASSERT_TRUE(shipped != nullptr || own) << l.code << " is not a language of the DOS package";
    const std::string dictionary = own ? std::string(SILBORA_HYPHEN_DICTIONARY)
                                       : std::string("/usr/share/hyphen/hyph_") + shipped->file + ".dic";
    if (!std::ifstream(dictionary) || !std::ifstream(l.word_list)) {
        GTEST_SKIP() << dictionary << " or " << l.word_list << " not installed";
    }
    const int code_page = own ? 437 : shipped->code_page;
    const host::CodePage& page = *host::find_code_page(code_page);
    const std::array<uint8_t, 256> fold = host::fold_table(page);
    std::string bytes;
    std::string report;
    ASSERT_TRUE(pattern_builder::prepare(dictionary, bytes, report, code_page)) << report;
    // the file's own limits, as the prepared header holds them
    const int left = static_cast<uint8_t>(bytes[liang::header_left_min]);
    const int right = static_cast<uint8_t>(bytes[liang::header_right_min]);
    // the engine folds by the file's own table, the reference by the host's
    liang::Patterns patterns{fetch_from_string, &bytes, 0, 0};
    ASSERT_TRUE(liang::open_patterns(patterns, static_cast<uint32_t>(bytes.size()))) << l.code;
    HyphenDict* dict = hnj_hyphen_load(dictionary.c_str());
    ASSERT_NE(dict, nullptr) << dictionary;
    std::ifstream file(dictionary, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const bool commas = text.find("\u0219") != std::string::npos || text.find("\u021b") != std::string::npos;
    const bool cedillas =
        text.find("\u015f") != std::string::npos || text.find("\u0163") != std::string::npos;
    const Reference reference{dict, page, fold, l.compound, commas && !cedillas};

    const std::vector<std::string> words = read_words(l, page, full);
    EXPECT_GT(words.size(), 1000u) << l.code;
    for (const auto& limits : {std::array<int, 2>{1, 1}, std::array<int, 2>{left, right}}) {
        std::size_t differ = 0;
        for (const std::string& w : words) {
            const Points mine = engine_points(patterns, w, limits[0], limits[1]);
            const Points theirs = reference.points(w, limits[0], limits[1]);
            if (mine != theirs && differ++ < 5) {
                ADD_FAILURE() << l.code << " " << host::code_page_to_utf8(w, page) << " at " << limits[0]
                              << "/" << limits[1] << ": engine " << mine << ", libhyphen " << theirs;
            }
        }
        std::printf("%s at %d/%d: %zu words, %zu differ\n", l.code, limits[0], limits[1], words.size(),
                    differ);
        EXPECT_EQ(differ, 0u) << l.code;
    }
    hnj_hyphen_free(dict);
}

INSTANTIATE_TEST_SUITE_P(LanguageAgreement, EachLanguage, ::testing::ValuesIn(languages),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             std::string name = info.param.code;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Every capital of each code page finds its small letter's patterns, by
// the case folding the prepared file carries: "1x" for each small letter
// x, and "*X*" then breaks before its capital X.
TEST(LanguageAgreement, CapitalsFoldByThePreparedFilesTable) {
    const std::string path = ::testing::TempDir() + "capitals_" + std::to_string(getpid()) + ".dic";
    for (const host::CodePage* each : host::code_pages) {
        const host::CodePage& page = *each;
        const int number = page.number;
        const std::array<uint8_t, 256> fold = host::fold_table(page);
        std::string patterns = "UTF-8\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\n";
        std::vector<uint8_t> capitals;
        for (unsigned c = 0x41; c < fold.size(); ++c) {
            if (fold[c] != c) {
                capitals.push_back(static_cast<uint8_t>(c));
                patterns += "1";
                host::append_utf8(patterns, host::text_character(page, fold[c]));
                patterns += "\n";
            }
        }
        std::ofstream(path) << patterns;
        std::string bytes;
        std::string report;
        ASSERT_TRUE(pattern_builder::prepare(path, bytes, report, number)) << report;
        liang::Patterns prepared{fetch_from_string, &bytes, 0, 0};
        ASSERT_TRUE(liang::open_patterns(prepared, static_cast<uint32_t>(bytes.size())));
        EXPECT_GT(capitals.size(), 25u) << number;
        for (const uint8_t capital : capitals) {
            const std::string word{'*', static_cast<char>(capital), '*'};
            EXPECT_EQ(engine_points(prepared, word, 1, 1), "100") << number << " " << int{capital};
        }
    }
    std::remove(path.c_str());
}

// A small file shows how a pattern file is read: in "bare" the pattern 1r
// would give ba-re, but once archi1a. is there too, the walk along "ar"
// (the start of archi1a.) hides 1r, in the engine as in libhyphen; a
// pattern with a letter the code page lacks (U+0161 is not in 437) still
// hides a shorter one along the letters before it.
TEST(LanguageAgreement, ALongerPatternsStartHidesAShorterPattern) {
    const std::string path = ::testing::TempDir() + "quirk_" + std::to_string(getpid()) + ".dic";
    std::ofstream(path)
        << "UTF-8\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\narchi1a.\n1r\n1d\nos\u01611\n1s\nu81t\n";
    std::string bytes;
    std::string report;
    ASSERT_TRUE(pattern_builder::prepare(path, bytes, report)) << report;
    liang::Patterns patterns{fetch_from_string, &bytes, 0, 0};
    ASSERT_TRUE(liang::open_patterns(patterns, static_cast<uint32_t>(bytes.size())));
    HyphenDict* dict = hnj_hyphen_load(path.c_str());
    std::remove(path.c_str());
    ASSERT_NE(dict, nullptr);
    const std::array<uint8_t, 256> fold = host::fold_table(host::code_page_437());
    const Reference reference{dict, host::code_page_437(), fold};
    struct Case {
        const char* word;
        const char* points;
    };
    const Case cases[] = {
        {"bare", "0000"},      // 1r hidden along archi1a.
        {"bre", "100"},        // no "ar": 1r holds
        {"archia", "000010"},  // archi1a. itself; 1r still hidden
        {"10de", "0000"},      // the left limit counts from the first character that is no digit
        {"a1de", "0100"},     {"osa", "000"},  // 1s hidden along "os", the start of os\u01611
        {"asa", "100"},       {"utu", "100"},  // of the two digits of u81t the second holds
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine_points(patterns, c.word, 1, 1), c.points) << c.word;
        EXPECT_EQ(reference.points(c.word, 1, 1), c.points) << c.word;
    }
    hnj_hyphen_free(dict);
}

// Words at the edges of what the two machines read alike, on Debian's
// files: a letter of the page that the file's encoding lacks (ı in code
// page 850, not in ISO 8859-1) matches no pattern, and the other letters
// keep their points; a word's last digits stay out of the right limit;
// a part's limit counts the file's bytes. The engine and the module
// stand-in give the same.
TEST(LanguageAgreement, LettersTheFileCannotNameAndTrailingDigits) {
    struct Case {
        const char* file;
        const char* word;  // UTF-8
        int before;
        int after;
        const char* marked;
    };
    const Case cases[] = {
        {"gl_ES", "Altın", 1, 1, "Al-tın"},
        {"gl_ES", "Arıca", 1, 1, "A-rıca"},
        {"gl_ES", "Akın", 1, 1, "Akın"},
        {"gl_ES", "AOE2", 2, 2, "AOE2"},
        {"gl_ES", "AOE", 1, 1, "A-O-E"},
        {"ca_ES", "N'Gouni\u00e9", 1, 1, "N'Gou-ni-\u00e9"},  // a part keeps two bytes (é in UTF-8) behind
    };
    const host::CodePage& page = host::code_page_850();
    for (const Case& c : cases) {
        const std::string dictionary = std::string("/usr/share/hyphen/hyph_") + c.file + ".dic";
        if (!std::ifstream(dictionary)) {
            GTEST_SKIP() << dictionary << " not installed";
        }
        std::string bytes;
        std::string report;
        ASSERT_TRUE(pattern_builder::prepare(dictionary, bytes, report, page.number)) << report;
        liang::Patterns patterns{fetch_from_string, &bytes, 0, 0};
        ASSERT_TRUE(liang::open_patterns(patterns, static_cast<uint32_t>(bytes.size())));
        HyphenDict* dict = hnj_hyphen_load(dictionary.c_str());
        ASSERT_NE(dict, nullptr);
        components::WordHyphenator standin;
        components::prepare_hyphenator(standin, dict, page);
        std::string word;
        std::string why;
        ASSERT_TRUE(host::utf8_to_code_page(c.word, page, word, why)) << c.word;
        std::vector<uint8_t> found(word.size());
        ASSERT_TRUE(liang::find_points(patterns, reinterpret_cast<const uint8_t*>(word.data()),
                                       static_cast<uint16_t>(word.size()), static_cast<uint16_t>(c.before),
                                       static_cast<uint16_t>(c.after), found.data()));
        EXPECT_EQ(host::code_page_to_utf8(marked(word, found), page), c.marked) << c.word;
        bool points[liang::longest_word] = {};
        ASSERT_TRUE(components::word_points(standin, reinterpret_cast<const uint8_t*>(word.data()),
                                            word.size(), c.before, c.after, points))
            << c.word;
        const std::vector<uint8_t> theirs(points, points + word.size());
        EXPECT_EQ(host::code_page_to_utf8(marked(word, theirs), page), c.marked) << c.word;
        hnj_hyphen_free(dict);
    }
}

// libhyphen counts the limits inside a word's parts in the pattern file's
// bytes: after an apostrophe a part keeps two bytes behind a point, which
// one letter above 7Fh is in UTF-8 and is not in ISO 8859-1; so in both
// layouts (one level, two levels) the engine follows the file's encoding.
TEST(LanguageAgreement, PartsCountTheirLimitsInTheFilesBytes) {
    const std::string path = ::testing::TempDir() + "bytes_" + std::to_string(getpid()) + ".dic";
    const host::CodePage& page = host::code_page_850();
    const std::array<uint8_t, 256> fold = host::fold_table(page);
    const char* const levels[] = {
        "", "COMPOUNDLEFTHYPHENMIN 1\nCOMPOUNDRIGHTHYPHENMIN 1\nNOHYPHEN '\n1'1\nNEXTLEVEL\n"};
    for (const char* encoding : {"UTF-8", "ISO8859-1"}) {
        for (const char* level : levels) {
            const std::string text = std::string(encoding) + "\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\n" + level +
                                     "1b\n1c\n1d\n1\u00e9\n";
            std::string file = text;
            ASSERT_TRUE(host::iconv_text(encoding, "UTF-8", text, file));
            std::ofstream(path) << file;
            std::string bytes;
            std::string report;
            ASSERT_TRUE(pattern_builder::prepare(path, bytes, report, page.number)) << report;
            liang::Patterns patterns{fetch_from_string, &bytes, 0, 0};
            ASSERT_TRUE(liang::open_patterns(patterns, static_cast<uint32_t>(bytes.size())));
            HyphenDict* dict = hnj_hyphen_load(path.c_str());
            ASSERT_NE(dict, nullptr);
            const Reference reference{dict, page, fold, *level != '\0' ? 1 : 0};
            for (const char* utf8 :
                 {"a'abc\u00e9", "\u00e9'bc\u00e9", "a'b\u00e9", "d\u00e9'bcd", "abc\u00e9"}) {
                std::string word;
                std::string why;
                ASSERT_TRUE(host::utf8_to_code_page(utf8, page, word, why));
                EXPECT_EQ(engine_points(patterns, word, 1, 1), reference.points(word, 1, 1))
                    << encoding << (*level != '\0' ? " in two levels " : " ") << utf8;
            }
            hnj_hyphen_free(dict);
        }
    }
    std::remove(path.c_str());
}

// The limits of a prepared file's header are its language record's: the
// declared ones, else the same default in both (a module running without
// a resident reads the header, RESIDENT the record).
TEST(LanguageAgreement, HeaderAndLanguageRecordHoldTheSameLimits) {
    namespace record = contracts::prepared;
    struct Case {
        const char* declared;
        int left;
        int right;
    };
    const Case cases[] = {
        {"", 2, 2},
        {"LEFTHYPHENMIN 1\nRIGHTHYPHENMIN 3\n", 1, 3},
        {"RIGHTHYPHENMIN 4\n", 2, 4},
    };
    const std::string path = ::testing::TempDir() + "limits_" + std::to_string(getpid()) + ".dic";
    for (const Case& c : cases) {
        std::ofstream(path) << "UTF-8\n" << c.declared << "1b\n";
        std::string bytes;
        std::string report;
        ASSERT_TRUE(pattern_builder::prepare(path, bytes, report)) << report;
        const auto at = [&](std::size_t offset) { return static_cast<uint8_t>(bytes.at(offset)); };
        const std::size_t language = at(liang::header_language) | (at(liang::header_language + 1) << 8);
        EXPECT_EQ(at(liang::header_left_min), c.left) << c.declared;
        EXPECT_EQ(at(liang::header_right_min), c.right) << c.declared;
        EXPECT_EQ(at(language + record::language_min_before_hyphen), c.left) << c.declared;
        EXPECT_EQ(at(language + record::language_min_after_hyphen), c.right) << c.declared;
    }
    std::remove(path.c_str());
}

// A digit in a word is a word edge for the patterns, in the engine as in
// libhyphen: 4l. holds before the 4 of "rtl4" and outweighs t3l there.
TEST(LanguageAgreement, DigitsAreWordEdges) {
    const std::string path = ::testing::TempDir() + "digits_" + std::to_string(getpid()) + ".dic";
    std::ofstream(path) << "UTF-8\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\n4l.\nt3l\n.1d\n";
    std::string bytes;
    std::string report;
    ASSERT_TRUE(pattern_builder::prepare(path, bytes, report)) << report;
    liang::Patterns patterns{fetch_from_string, &bytes, 0, 0};
    ASSERT_TRUE(liang::open_patterns(patterns, static_cast<uint32_t>(bytes.size())));
    HyphenDict* dict = hnj_hyphen_load(path.c_str());
    std::remove(path.c_str());
    ASSERT_NE(dict, nullptr);
    const std::array<uint8_t, 256> fold = host::fold_table(host::code_page_437());
    const Reference reference{dict, host::code_page_437(), fold};
    struct Case {
        const char* word;
        const char* points;
    };
    const Case cases[] = {
        {"rtl4", "0000"},    // 4l. at the digit
        {"rtla", "0100"},    // rt-la: no edge, t3l holds
        {"ab2de", "00100"},  // .1d after the digit: ab2-de
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine_points(patterns, c.word, 1, 1), c.points) << c.word;
        EXPECT_EQ(reference.points(c.word, 1, 1), c.points) << c.word;
    }
    hnj_hyphen_free(dict);
}

}  // namespace

namespace {

// Two levels in a small file: "haus1" splits compounds, the second level
// hyphenates the parts; the compound limits hold at inner ends only, and a
// part of a compound keeps two letters behind its last point.
TEST(LanguageAgreement, TwoLevelsSplitCompoundsThenHyphenateTheParts) {
    const std::string path = ::testing::TempDir() + "levels_" + std::to_string(getpid()) + ".dic";
    std::ofstream(path) << "ISO8859-1\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\nCOMPOUNDLEFTHYPHENMIN 3\n"
                           "COMPOUNDRIGHTHYPHENMIN 3\nhaus1\n1-1\nNEXTLEVEL\n1b\n1u\n1t\n";
    std::string bytes;
    std::string report;
    ASSERT_TRUE(pattern_builder::prepare(path, bytes, report)) << report;
    ASSERT_EQ(bytes.compare(0, sizeof liang::wide_magic, reinterpret_cast<const char*>(liang::wide_magic),
                            sizeof liang::wide_magic),
              0);
    liang::Patterns patterns{fetch_from_string, &bytes, 0, 0};
    ASSERT_TRUE(liang::open_patterns(patterns, static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(patterns.level_count, 2);

    HyphenDict* dict = hnj_hyphen_load(path.c_str());
    ASSERT_NE(dict, nullptr);
    const std::array<uint8_t, 256> fold = host::fold_table(host::code_page_437());
    const Reference reference{dict, host::code_page_437(), fold, 3};
    struct Case {
        const char* word;
        int before;
        int after;
        const char* expected;
    };
    const Case cases[] = {
        {"tbhausbtbhaustbt", 1, 1, "t-bhaus-btbhaus-tbt"},  // 3 letters at each inner end
        {"hausbtbtbtb", 1, 1, "haus-btb-t-b-tb"},           // not at the word's end, but two letters there
        {"btbtbt", 1, 1, "b-t-b-t-b-t"},                    // no compound: the word's own limits
        {"btbtbt", 2, 3, "bt-b-tbt"},
        {"Haustbt", 2, 2, "Haus-tbt"},
        {"haus-tbt", 1, 1, "haus-tbt"},  // no point beside the hyphen
    };
    for (const Case& c : cases) {
        const std::string word = c.word;
        std::vector<uint8_t> found(word.size());
        liang::find_points(patterns, reinterpret_cast<const uint8_t*>(word.data()),
                           static_cast<uint16_t>(word.size()), static_cast<uint16_t>(c.before),
                           static_cast<uint16_t>(c.after), found.data());
        EXPECT_EQ(marked(word, found), c.expected) << c.word << " " << c.before << "/" << c.after;
        if (word.find('-') == std::string::npos) {  // the file declares no NOHYPHEN
            Points mine;
            for (uint8_t p : found) {
                mine.push_back(p != 0 ? '1' : '0');
            }
            EXPECT_EQ(mine, reference.points(word, c.before, c.after)) << c.word;
        }
    }
    hnj_hyphen_free(dict);

    // a wide file with a level's size changed is refused
    std::string damaged = bytes;
    damaged[liang::wide_levels] = static_cast<char>(damaged[liang::wide_levels] + 1);
    liang::Patterns broken{fetch_from_string, &damaged, 0, 0};
    EXPECT_NE(liang::check_patterns(broken, static_cast<uint32_t>(damaged.size())), liang::Check::good);
    std::remove(path.c_str());
}

}  // namespace

namespace {

std::string cp437(const std::string& utf8) {
    std::string bytes;
    std::string why;
    EXPECT_TRUE(host::utf8_to_code_page(utf8, host::code_page_437(), bytes, why)) << why;
    return bytes;
}

// Non-standard points (libhyphen's PATTERN/TEXT,START,COUNT, which puts
// TEXT in place of letters when the word is divided there) stand where
// their digits put them, in the engine as in libhyphen; a replacement
// that is malformed is named by its line, and its digits still count.
TEST(LanguageAgreement, NonStandardPointsStandWhereTheirDigitsPutThem) {
    const std::string path = ::testing::TempDir() + "nonstandard_" + std::to_string(getpid()) + ".dic";
    std::ofstream(path) << "UTF-8\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\n"
                           "s1sz/sz=sz,1,3\nl\u00b79l/=,2,1\nf1f/ff=f,1,2\n1ny\n"
                           "o1z/oz\nu1v/u=v,2,2\nr1t/r=t,1,2,3\n";
    std::string bytes;
    std::string report;
    std::vector<std::string> notes;
    ASSERT_TRUE(pattern_builder::prepare(path, bytes, report, 437, &notes)) << report;
    const std::vector<std::string> named = {
        "line 8: a replacement is written TEXT,START,COUNT (o1z/oz): its digits are kept",
        "line 9: a replacement's START and COUNT must name letters of its pattern (u1v/u=v,2,2): its "
        "digits are kept",
        "line 10: a replacement is written TEXT,START,COUNT (r1t/r=t,1,2,3): its digits are kept",
    };
    EXPECT_EQ(notes, named);
    liang::Patterns patterns{fetch_from_string, &bytes, 0, 0};
    ASSERT_TRUE(liang::open_patterns(patterns, static_cast<uint32_t>(bytes.size())));
    HyphenDict* dict = hnj_hyphen_load(path.c_str());
    std::remove(path.c_str());
    ASSERT_NE(dict, nullptr);
    const std::array<uint8_t, 256> fold = host::fold_table(host::code_page_437());
    const Reference reference{dict, host::code_page_437(), fold};
    struct Case {
        const char* word;  // UTF-8
        const char* marked;
    };
    const Case cases[] = {
        {"asszony", "as-szo-ny"},                           // asz-szony when divided at the first point
        {"col\u00b7lecci\u00f3", "col\u00b7-lecci\u00f3"},  // col-lecció there
        {"Schiffahrt", "Schif-fahr-t"},                     // Schiff-fahrt there
        {"ozuvrt", "o-zu-vr-t"},                            // the malformed lines' digits
    };
    for (const Case& c : cases) {
        const std::string word = cp437(c.word);
        std::vector<uint8_t> found(word.size());
        ASSERT_TRUE(liang::find_points(patterns, reinterpret_cast<const uint8_t*>(word.data()),
                                       static_cast<uint16_t>(word.size()), 1, 1, found.data()));
        EXPECT_EQ(host::code_page_to_utf8(marked(word, found), host::code_page_437()), c.marked) << c.word;
        EXPECT_EQ(engine_points(patterns, word, 1, 1), reference.points(word, 1, 1)) << c.word;
    }
    hnj_hyphen_free(dict);
}

// Debian's Hungarian (one wide level: too many patterns for the narrow
// layout) and Catalan (two levels) with their non-standard points: the
// engine gives libhyphen's points, at 1/1 and at the files' own limits.
TEST(LanguageAgreement, HungarianAndCatalanNonStandardPoints) {
    struct Word {
        const char* utf8;
        const char* points;  // at 1/1
    };
    struct File {
        const char* code;
        int compound;
        int left;
        int right;
        std::vector<Word> words;  // each with a non-standard point
    };
    const File files[] = {
        {"hu_HU",
         3,
         2,
         2,
         {{"asszony", "0100000"},  // asz-szony where divided
          {"hosszabb", "00100000"},
          {"\u00f6sszeg", "010000"},
          {"megy\u00fcnk", "0100000"},
          {"annyi", "01000"},
          {"Kossuth", "0010000"},
          {"rossz", "00000"}}},
        {"ca_ES",
         1,
         1,
         1,
         {{"col\u00b7lecci\u00f3", "0001001010"},  // col-lecció where divided
          {"il\u00b7lusi\u00f3", "00101010"},
          {"paral\u00b7lel", "010001000"},
          {"intel\u00b7ligent", "010001010000"}}},
    };
    const host::CodePage& page = host::code_page_850();
    const std::array<uint8_t, 256> fold = host::fold_table(page);
    for (const File& f : files) {
        const std::string dictionary = std::string("/usr/share/hyphen/hyph_") + f.code + ".dic";
        if (!std::ifstream(dictionary)) {
            GTEST_SKIP() << dictionary << " not installed";
        }
        std::string bytes;
        std::string report;
        ASSERT_TRUE(pattern_builder::prepare(dictionary, bytes, report, 850)) << report;
        liang::Patterns patterns{fetch_from_string, &bytes, 0, 0};
        ASSERT_TRUE(liang::open_patterns(patterns, static_cast<uint32_t>(bytes.size()))) << f.code;
        HyphenDict* dict = hnj_hyphen_load(dictionary.c_str());
        ASSERT_NE(dict, nullptr) << dictionary;
        const Reference reference{dict, page, fold, f.compound};
        for (const Word& w : f.words) {
            std::string word;
            std::string why;
            ASSERT_TRUE(host::utf8_to_code_page(w.utf8, page, word, why)) << w.utf8;
            EXPECT_EQ(engine_points(patterns, word, 1, 1), w.points) << f.code << " " << w.utf8;
            for (const auto& limits : {std::array<int, 2>{1, 1}, std::array<int, 2>{f.left, f.right}}) {
                EXPECT_EQ(engine_points(patterns, word, limits[0], limits[1]),
                          reference.points(word, limits[0], limits[1]))
                    << f.code << " " << w.utf8 << " at " << limits[0] << "/" << limits[1];
            }
        }
        // and every non-standard pattern's own letters as a word, at the
        // module's working limits (at others libhyphen keeps a non-standard
        // point inside a limit when its replaced form is long enough:
        // d-dze at 2/2, as dz-dze; the engine and the program count the
        // word as typed)
        std::ifstream in(dictionary, std::ios::binary);
        std::size_t compared = 0;
        for (std::string line; std::getline(in, line);) {
            const std::size_t slash = line.find('/');
            std::string letters;
            for (std::size_t i = 0; slash != std::string::npos && line[0] != '%' && i < slash; ++i) {
                if ((line[i] < '0' || line[i] > '9') && line[i] != '.') {
                    letters.push_back(line[i]);
                }
            }
            std::string word;
            std::string why;
            if (letters.empty() || !host::utf8_to_code_page(letters, page, word, why)) {
                continue;
            }
            ++compared;
            EXPECT_EQ(engine_points(patterns, word, 1, 1), reference.points(word, 1, 1))
                << f.code << " " << letters;
        }
        EXPECT_GT(compared, 0u) << f.code;
        hnj_hyphen_free(dict);
    }
}

// The builder opens its input once, without blocking, and takes only a
// regular file: a FIFO with no writer is refused at once (it used to wait
// for one), a folder and a missing file with their names.
TEST(LanguageAgreement, BuilderRefusesWhatIsNoRegularFile) {
    const std::string base = ::testing::TempDir() + "builder_" + std::to_string(getpid());
    const std::string fifo = base + ".fifo";
    const std::string folder = base + ".folder";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    for (const std::string& path : {fifo, folder, base + ".missing"}) {
        std::string bytes;
        std::string report;
        EXPECT_FALSE(pattern_builder::prepare(path, bytes, report)) << path;
        EXPECT_NE(report.find(path), std::string::npos) << report;
        EXPECT_TRUE(bytes.empty()) << path;
    }
    std::remove(fifo.c_str());
    rmdir(folder.c_str());
}

}  // namespace
