// The real-mode module's pattern engine, run on the host against libhyphen
// (the hyphenator of the host's module) with the same US English patterns,
// over every word of the system's word list, and its marked-word output.
#include <gtest/gtest.h>
#include <hyphen.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "engine/liang.h"
#include "host/codepage.h"
#include "tools/pattern_builder.h"

namespace {

constexpr const char* dictionary = SILBORA_HYPHEN_DICTIONARY;
constexpr const char* word_list = "/usr/share/dict/american-english";  // wamerican

uint8_t fetch_from_string(const liang::Patterns& p, uint32_t offset) {
    const auto& bytes = *static_cast<const std::string*>(p.context);
    return offset < bytes.size() ? static_cast<uint8_t>(bytes[offset]) : 0;
}

struct Engine {
    std::string bytes;
    liang::Patterns patterns{fetch_from_string, &bytes, 0, 0};

    bool load() {
        std::string report;
        return pattern_builder::prepare(dictionary, bytes, report) &&
               liang::open_patterns(patterns, static_cast<uint32_t>(bytes.size()));
    }

    std::string points(const std::string& cp437_word, uint16_t before, uint16_t after) {
        std::vector<uint8_t> found(cp437_word.size());
        if (!liang::find_points(patterns, reinterpret_cast<const uint8_t*>(cp437_word.data()),
                                static_cast<uint16_t>(cp437_word.size()), before, after, found.data())) {
            return "too long";
        }
        std::string text;
        for (uint8_t p : found) {
            text.push_back(p != 0 ? '1' : '0');
        }
        return text;
    }
};

// libhyphen as the host's module drives it: the word in lower case, the
// dictionary's own minimums lowered to the limits asked for, the points
// taken from the digit array.
struct Reference {
    HyphenDict* dict = nullptr;
    ~Reference() {
        if (dict != nullptr) {
            hnj_hyphen_free(dict);
        }
    }

    std::string points(const std::string& cp437_word, int before, int after) {
        for (HyphenDict* d = dict; d != nullptr; d = d->nextlevel) {
            d->lhmin = static_cast<char>(std::min<int>(d->lhmin, before));
            d->rhmin = static_cast<char>(std::min<int>(d->rhmin, after));
            d->clhmin = static_cast<char>(std::min<int>(d->clhmin, before));
            d->crhmin = static_cast<char>(std::min<int>(d->crhmin, after));
        }
        // lower case by the host's Unicode table, not the engine's own
        // folding, so that a fault there shows as a difference
        std::string utf8;
        for (char c : cp437_word) {
            host::append_utf8(
                utf8, host::lower_case(host::from_code_page(static_cast<uint8_t>(c), host::code_page_437())));
        }
        std::vector<char> hyphens(utf8.size() + 5);
        char** rep = nullptr;
        int* pos = nullptr;
        int* cut = nullptr;
        hnj_hyphen_hyphenate3(dict, utf8.c_str(), static_cast<int>(utf8.size()), hyphens.data(), nullptr,
                              &rep, &pos, &cut, before, after, before, after);
        std::string text;
        for (std::size_t i = 0; i < cp437_word.size(); ++i) {
            text.push_back(i + 1 < cp437_word.size() && (hyphens[i] & 1) != 0 ? '1' : '0');
        }
        return text;
    }
};

std::string marked(Engine& engine, const std::string& word, uint16_t before, uint16_t after,
                   uint16_t capacity, uint16_t& written) {
    std::vector<uint8_t> points(word.size());
    liang::find_points(engine.patterns, reinterpret_cast<const uint8_t*>(word.data()),
                       static_cast<uint16_t>(word.size()), before, after, points.data());
    std::vector<uint8_t> result(capacity + 8, 0xEE);
    written =
        liang::mark_points(reinterpret_cast<const uint8_t*>(word.data()), static_cast<uint16_t>(word.size()),
                           points.data(), '-', result.data(), capacity);
    for (std::size_t i = capacity; i < result.size(); ++i) {
        EXPECT_EQ(result[i], 0xEE) << "written past the capacity for " << word;
    }
    return reinterpret_cast<const char*>(result.data());
}

TEST(PatternEngine, AgreesWithLibhyphenOverTheWordList) {
    std::ifstream words(word_list);
    if (!words) {
        GTEST_SKIP() << word_list << " is not installed";
    }
    Engine engine;
    ASSERT_TRUE(engine.load());
    Reference reference;
    reference.dict = hnj_hyphen_load(dictionary);
    ASSERT_NE(reference.dict, nullptr);

    // the working limits the system hands the resident, the resident's
    // defaults, and a few more
    const int limits[][2] = {{1, 1}, {2, 3}, {2, 2}, {1, 3}, {3, 2}};
    std::vector<std::string> list;
    std::string line;
    int skipped = 0;
    while (std::getline(words, line)) {
        std::string cp437_word;
        std::string unconverted;
        if (!host::utf8_to_code_page(line, host::code_page_437(), cp437_word, unconverted) ||
            cp437_word.size() > liang::longest_word) {
            ++skipped;
            continue;
        }
        list.push_back(cp437_word);
    }
    ASSERT_GT(list.size(), 1000u);
    // separators at the ends, doubled, between short parts
    for (const char* w : {"'computer--table'", "rock-'n'-roll", "x-ray", "-ing", "o'", "'tis", "ab-cd", "a'b",
                          // digits are word edges, 0 to 9 alike
                          "catch22", "win98", "a9ble", "9lives", "0able", "th1ng", "9example", "9reenter",
                          "un9able", "9ing"}) {
        list.emplace_back(w);
    }
    for (const auto& pair : limits) {
        int agree = 0;
        int shown = 0;
        for (const std::string& w : list) {
            const std::string mine =
                engine.points(w, static_cast<uint16_t>(pair[0]), static_cast<uint16_t>(pair[1]));
            const std::string theirs = reference.points(w, pair[0], pair[1]);
            if (mine == theirs) {
                ++agree;
            } else if (shown++ < 10) {
                ADD_FAILURE() << host::code_page_to_utf8(w, host::code_page_437()) << " at " << pair[0] << "/"
                              << pair[1] << ": engine " << mine << ", libhyphen " << theirs;
            }
        }
        std::printf("limits %d/%d: %d of %zu words agree (%d not in code page 437)\n", pair[0], pair[1],
                    agree, list.size(), skipped);
        EXPECT_EQ(agree, static_cast<int>(list.size()));
    }
}

TEST(PatternEngine, MarkedWordsStayWithinTheResultBuffer) {
    Engine engine;
    ASSERT_TRUE(engine.load());
    uint16_t written = 0;
    EXPECT_EQ(marked(engine, "hyphenation", 2, 3, 50, written), "hy-phen-ation");
    EXPECT_EQ(written, 14);
    EXPECT_EQ(marked(engine, "Hyphenation", 1, 1, 50, written), "Hy-phen-ation");
    // apostrophes and hyphens part the word; no point beside one
    EXPECT_EQ(marked(engine, "Abbott's", 1, 1, 50, written), "Ab-bott's");
    EXPECT_EQ(marked(engine, "'computer--table'", 1, 1, 50, written), "'com-put-er--ta-ble'");
    // 45 letters and 13 points need 59 bytes (14 points and 60 at 1/1):
    // no result, nothing past 50
    const std::string longest = "pneumonoultramicroscopicsilicovolcanoconiosis";
    EXPECT_EQ(marked(engine, longest, 1, 1, 50, written), "");
    EXPECT_EQ(written, 0);
    EXPECT_EQ(marked(engine, longest, 2, 3, 59, written),
              "pneu-monoul-tra-mi-cro-scop-ic-sil-i-co-vol-canoco-nio-sis");
    EXPECT_EQ(written, 59);
    EXPECT_EQ(marked(engine, longest, 2, 3, 58, written), "");
    // a 49-character word without points fits exactly
    EXPECT_EQ(marked(engine, std::string(49, 'x'), 2, 3, 50, written), std::string(49, 'x'));
    EXPECT_EQ(written, 50);
}

// The checksum a prepared file holds: every byte but the checksum's own.
uint32_t checksum_of(const std::string& bytes) {
    uint32_t crc = liang::crc_start;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i < liang::header_checksum || i >= liang::header_checksum + liang::checksum_size) {
            crc = liang::crc_update(crc, static_cast<uint8_t>(bytes[i]));
        }
    }
    return liang::crc_finish(crc);
}

TEST(PatternEngine, ChecksumIsTheCrc32OfZip) {
    uint32_t crc = liang::crc_start;
    for (char c : std::string("123456789")) {
        crc = liang::crc_update(crc, static_cast<uint8_t>(c));
    }
    EXPECT_EQ(liang::crc_finish(crc), 0xCBF43926U);
}

// The prepared file with one fault at a time: each is refused for its own
// reason, and nothing of it is taken for patterns.
TEST(PatternEngine, RefusesWhatIsNotAGoodPreparedFile) {
    Engine good;
    ASSERT_TRUE(good.load());
    const std::string& file = good.bytes;
    const std::size_t body = liang::header_size;
    struct Fault {
        const char* what;
        std::string bytes;
        liang::Check expected;
    };
    std::string flipped = file;
    flipped[file.size() / 2] = static_cast<char>(flipped[file.size() / 2] ^ 0x01);
    std::string blank = file.substr(0, body) + std::string(file.size() - body, '\xFF');
    std::string old_magic = file;
    old_magic[3] = '4';  // the format before the case folding came into the file
    std::string header_byte = file;
    header_byte[liang::header_right_min] = static_cast<char>(header_byte[liang::header_right_min] ^ 0x01);
    std::string fold_byte = file;
    fold_byte[liang::header_size + 'A'] = 'b';
    std::string no_language = file;  // the record then lies outside the trie and pool the header sizes
    for (int i = 0; i < 4; ++i) {
        no_language[liang::header_language + i] = '\0';
    }
    const Fault faults[] = {
        {"as built", file, liang::Check::good},
        {"one bit changed", flipped, liang::Check::damaged},
        {"one bit of the header changed", header_byte, liang::Check::damaged},
        {"a byte of the case folding changed", fold_byte, liang::Check::damaged},
        {"all after the header FFh", blank, liang::Check::damaged},
        {"cut short", file.substr(0, file.size() - 1), liang::Check::wrong_size},
        {"one byte more", file + '\0', liang::Check::wrong_size},
        {"the header alone", file.substr(0, body), liang::Check::wrong_size},
        {"an older format", old_magic, liang::Check::not_prepared},
        {"the language record's offset lost", no_language, liang::Check::wrong_size},
        {"shorter than a header", file.substr(0, body - 1), liang::Check::not_prepared},
        {"empty", "", liang::Check::not_prepared},
    };
    for (const Fault& f : faults) {
        std::string bytes = f.bytes;
        liang::Patterns patterns{fetch_from_string, &bytes, 0, 0};
        EXPECT_EQ(liang::check_patterns(patterns, static_cast<uint32_t>(bytes.size())), f.expected) << f.what;
    }
}

// A file whose checksum is right but whose value list runs past the end of
// the pool: the engine reads nothing outside the file.
TEST(PatternEngine, AValueListPastThePoolIsNotRead) {
    struct File {
        std::string bytes;
        bool outside = false;
    };
    const auto fetch = [](const liang::Patterns& p, uint32_t offset) -> uint8_t {
        auto& file = *static_cast<File*>(p.context);
        if (offset >= file.bytes.size()) {
            file.outside = true;
            return 0;
        }
        return static_cast<uint8_t>(file.bytes[offset]);
    };
    // the root, with one child '.' whose values are the pool's only byte:
    // a count of 5 pairs that are not there
    const uint8_t nodes_and_pool[] = {0, 1, 1, 0, 0, 0, '.', 0, 0, 0, 1, 0, 5};
    std::string bytes(reinterpret_cast<const char*>(liang::magic), sizeof liang::magic);
    bytes += std::string("\x02\x03\x02\x00\x01\x00", 6);
    bytes += std::string(liang::header_size - bytes.size(), '\0');  // sizes, checksum, no language
    for (unsigned c = 0; c < liang::fold_table_size; ++c) {
        bytes.push_back(static_cast<char>(c));  // no case to fold
    }
    bytes.append(reinterpret_cast<const char*>(nodes_and_pool), sizeof nodes_and_pool);
    const auto size = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i) {
        bytes[liang::header_file_size + i] = static_cast<char>(size >> (8 * i));
    }
    const uint32_t crc = checksum_of(bytes);
    for (int i = 0; i < 4; ++i) {
        bytes[liang::header_checksum + i] = static_cast<char>(crc >> (8 * i));
    }
    File file{bytes};
    liang::Patterns patterns{fetch, &file, 0, 0};
    ASSERT_TRUE(liang::open_patterns(patterns, size));
    uint8_t points[1] = {0xEE};
    EXPECT_TRUE(liang::find_points(patterns, reinterpret_cast<const uint8_t*>("a"), 1, 1, 1, points));
    EXPECT_FALSE(file.outside);
    EXPECT_EQ(points[0], 0);
}

}  // namespace
