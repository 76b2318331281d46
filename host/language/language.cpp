// A pattern file's language and the resident settings that follow from it
// (see host/language.h). Pattern files are decoded with iconv from the
// encoding their first line names.
#include "host/language.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "host/iconv_text.h"
#include "host/paths.h"

namespace host {

namespace {

constexpr const char* file_prefix = "hyph_";
constexpr const char* file_suffix = ".dic";
constexpr int default_limit = 2;
constexpr uint8_t first_shown_code = 0x20;  // below it the control codes
constexpr uint8_t delete_code = 0x7F;
constexpr unsigned code_page_bytes = 256;
constexpr std::size_t largest_pattern_file = std::size_t{16} << 20;

// Languages whose words hold apostrophes (l'amico, don't, 's avonds).
constexpr const char* apostrophe_languages[] = {"af", "ca", "de", "en", "fr", "ga", "it", "nl", "oc"};

// To add one: its code (a region only where the name differs by it), its
// English name, and its name in its own language (UTF-8).
struct LanguageName {
    const char* code;
    const char* name;
    const char* own;
};
constexpr LanguageName language_names[] = {
    {"en-US", "US English", "English (US)"},
    {"en-GB", "British English", "English (UK)"},
    {"en", "English", "English"},
    {"de", "German", "Deutsch"},
    {"nl", "Dutch", "Nederlands"},
    {"sv", "Swedish", "Svenska"},
    {"es", "Spanish", "Español"},
    {"it", "Italian", "Italiano"},
    {"da", "Danish", "Dansk"},
    {"nb", "Norwegian Bokmal", "Norsk bokmål"},
    {"nn", "Norwegian Nynorsk", "Norsk nynorsk"},
    {"pt", "Portuguese", "Português"},
    {"is", "Icelandic", "Íslenska"},
    {"af", "Afrikaans", "Afrikaans"},
    {"fr", "French", "Français"},
    {"ca", "Catalan", "Català"},
    {"gl", "Galician", "Galego"},
    {"id", "Indonesian", "Bahasa Indonesia"},
    {"zu", "Zulu", "isiZulu"},
    {"fi", "Finnish", "Suomi"},
    {"et", "Estonian", "Eesti"},
    {"eu", "Basque", "Euskara"},
    {"ga", "Irish", "Gaeilge"},
    {"oc", "Occitan", "Occitan"},
    {"ro", "Romanian", "Română"},
    {"sq", "Albanian", "Shqip"},
    {"lt", "Lithuanian", "Lietuvių"},
    {"lv", "Latvian", "Latviešu"},
    {"pl", "Polish", "Polski"},
    {"cs", "Czech", "Čeština"},
    {"sk", "Slovak", "Slovenčina"},
    {"hu", "Hungarian", "Magyar"},
    {"hr", "Croatian", "Hrvatski"},
    {"sl", "Slovenian", "Slovenščina"},
    {"sr-Latn-RS", "Serbian (Latin)", "Srpski (latinica)"},
    {"sr", "Serbian", "Српски"},
    {"ru", "Russian", "Русский"},
    {"uk", "Ukrainian", "Українська"},
    {"bg", "Bulgarian", "Български"},
    {"be", "Belarusian", "Беларуская"},
    {"el", "Greek", "Ελληνικά"},
    {"tr", "Turkish", "Türkçe"},
};

// The part before the first '-', folded: "de-DE" gives "de". The cut comes before the folding, so
// code must already use '-' as language_code_of returns it; "de_DE" would give "de-de".
std::string primary(const std::string& code) { return folded_language_code(code.substr(0, code.find('-'))); }

// The characters a file's patterns hold, each once: a bit a code point, in
// planes of 65,536 made as they are first needed (with a bit for each word
// of bits in use), so that a megabyte of patterns costs a bit set a
// character, and each character is looked at once, at the end.
class CharacterSet {
public:
    void add(char32_t c) {
        if (c < ascii_size) {
            ascii_[c / word_bits] |= std::uint64_t{1} << (c % word_bits);  // most of a file
            return;
        }
        if (c > last_code_point) {
            return;
        }
        std::unique_ptr<Plane>& plane = planes_[c / plane_size];
        if (plane == nullptr) {
            plane = std::make_unique<Plane>();
        }
        const std::size_t word = c % plane_size / word_bits;
        plane->bits[word] |= std::uint64_t{1} << (c % word_bits);
        plane->used[word / word_bits] |= std::uint64_t{1} << (word % word_bits);
    }
    // Every character added, ascending.
    template <typename Visit>
    void each(Visit visit) const {
        for (std::size_t w = 0; w < ascii_.size(); ++w) {
            for (std::uint64_t bits = ascii_[w]; bits != 0; bits &= bits - 1) {
                visit(static_cast<char32_t>(w * word_bits + lowest_bit(bits)));
            }
        }
        for (std::size_t p = 0; p < planes_.size(); ++p) {
            if (planes_[p] == nullptr) {
                continue;
            }
            const Plane& plane = *planes_[p];
            for (std::size_t u = 0; u < plane.used.size(); ++u) {
                for (std::uint64_t used = plane.used[u]; used != 0; used &= used - 1) {
                    const std::size_t w = u * word_bits + lowest_bit(used);
                    for (std::uint64_t bits = plane.bits[w]; bits != 0; bits &= bits - 1) {
                        visit(static_cast<char32_t>(p * plane_size + w * word_bits + lowest_bit(bits)));
                    }
                }
            }
        }
    }

private:
    static constexpr char32_t last_code_point = 0x10FFFF;
    static constexpr std::size_t plane_size = 0x10000;
    static constexpr std::size_t word_bits = 64;
    static constexpr char32_t ascii_size = 0x80;  // kept apart: the planes hold the rest
    struct Plane {
        std::array<std::uint64_t, plane_size / word_bits> bits{};
        std::array<std::uint64_t, plane_size / word_bits / word_bits> used{};  // a bit a word of bits
    };
    static std::size_t lowest_bit(std::uint64_t word) {
        return static_cast<std::size_t>(__builtin_ctzll(word));
    }
    std::array<std::uint64_t, ascii_size / word_bits> ascii_{};
    std::array<std::unique_ptr<Plane>, (last_code_point + 1) / plane_size> planes_;
};

// Decodes patterns from the encoding a file's first line names: ASCII as
// it stands, UTF-8 here, an encoding of one byte a character through a
// table iconv fills once, any other through iconv a pattern at a time.
class PatternDecoder {
public:
    explicit PatternDecoder(std::string encoding) : encoding_(std::move(encoding)) {
        const std::string name = folded_language_code(encoding_);
        way_ = name == "utf-8" || name == "utf8" ? Way::utf8 : Way::not_looked_at;
    }

    // Adds the characters of text to seen; false when text is not in the
    // encoding (or the encoding is none iconv knows).
    bool decode(std::string_view text, CharacterSet& seen) {
        std::size_t at = 0;
        while (at < text.size() && static_cast<unsigned char>(text[at]) < high_byte) {
            seen.add(static_cast<char32_t>(text[at++]));
        }
        if (at == text.size()) {
            return true;
        }
        if (way_ == Way::not_looked_at) {
            choose_way();
        }
        switch (way_) {
        case Way::utf8:
            while (at < text.size()) {
                char32_t c = 0;
                const std::size_t length = decode_utf8(text, at, c);
                if (length == 0) {
                    return false;
                }
                seen.add(c);
                at += length;
            }
            return true;
        case Way::table:
            for (; at < text.size(); ++at) {
                const auto byte = static_cast<unsigned char>(text[at]);
                const char32_t c = byte < high_byte ? byte : table_[byte - high_byte];
                if (c == byte_in_no_text) {
                    return false;
                }
                seen.add(c);
            }
            return true;
        case Way::iconv: return decode_by_iconv(text, seen);
        case Way::unknown:
        case Way::not_looked_at: break;
        }
        return false;
    }

private:
    enum class Way { not_looked_at, utf8, table, iconv, unknown };
    static constexpr unsigned high_byte = 0x80;
    static constexpr std::size_t utf32_bytes = 4;

    // The way for an encoding other than UTF-8, found once the first byte
    // beyond ASCII comes (a file in ASCII alone needs none): the table of
    // its bytes when each stands for one character, else iconv.
    void choose_way() {
        const ByteTable& bytes = byte_table(encoding_);
        if (!bytes.known) {
            way_ = Way::unknown;
            return;
        }
        way_ = Way::table;
        for (unsigned byte = high_byte; byte < byte_values; ++byte) {
            const char32_t c = bytes.characters[byte];
            if (c == byte_not_alone) {
                way_ = Way::iconv;  // a byte that begins a longer sequence
                return;
            }
            table_[byte - high_byte] = c;
        }
    }

    // The UTF-32LE character at bytes.
    static char32_t utf32_character(const unsigned char* bytes) {
        return static_cast<char32_t>(bytes[0]) | (static_cast<char32_t>(bytes[1]) << 8) |
               (static_cast<char32_t>(bytes[2]) << 16) | (static_cast<char32_t>(bytes[3]) << 24);
    }

    bool decode_by_iconv(std::string_view text, CharacterSet& seen) const {
        std::string buffer;
        if (!iconv_text("UTF-32LE", encoding_, std::string(text), buffer)) {
            return false;
        }
        for (std::size_t at = 0; at + utf32_bytes <= buffer.size(); at += utf32_bytes) {
            const auto* b = reinterpret_cast<const unsigned char*>(buffer.data() + at);
            seen.add(utf32_character(b));
        }
        return true;
    }

    std::string encoding_;
    Way way_ = Way::unknown;
    char32_t table_[byte_values - high_byte] = {};
};

bool is_keyword(std::string_view word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The next line of text from at, without its line feed, as std::getline
// takes it; false at the end.
bool next_line(std::string_view text, std::size_t& at, std::string_view& line) {
    if (at >= text.size()) {
        return false;
    }
    const std::size_t end = std::min(text.find('\n', at), text.size());
    line = text.substr(at, end - at);
    at = end + 1;
    return true;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The next word of line from at, past the blanks before it ("" when none).
std::string_view next_word(std::string_view line, std::size_t& at) {
    while (at < line.size() && is_space(line[at])) {
        ++at;
    }
    const std::size_t start = at;
    while (at < line.size() && !is_space(line[at])) {
        ++at;
    }
    return line.substr(start, at - start);
}

// The decimal number that follows in line from at (blanks and a sign
// before it), as a stream reads an int; false when none does or it lies
// beyond an int.
bool next_number(std::string_view line, std::size_t at, int& value) {
    const std::string rest(line.substr(at));
    const char* start = rest.c_str();
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

}  // namespace

bool read_pattern_file(const std::string& path, std::string& text, std::string& error) {
    const std::size_t limit = largest_pattern_file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) {
            ::close(fd);
        }
        error = path + ": not a readable pattern file";
        return false;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > limit) {
        ::close(fd);
        error = path + ": larger than 16 MiB, not a pattern file";
        return false;
    }
    text.clear();
    text.reserve(static_cast<std::size_t>(info.st_size));
    char block[1 << 14];
    bool failed = false;
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            failed = got < 0;
            break;
        }
        text.append(block, static_cast<std::size_t>(got));
        if (text.size() > limit) {
            ::close(fd);
            error = path + ": larger than 16 MiB, not a pattern file";
            return false;
        }
    }
    ::close(fd);
    if (failed) {
        error = path + ": cannot be read";
    }
    return !failed;
}

std::string folded_language_code(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if (c == '_') {
            c = '-';
        }
    }
    return text;
}

std::string language_code_of(const std::string& file_name) {
    const std::string prefix = file_prefix;
    const std::string suffix = file_suffix;
    // The length test comes first so that the subtractions after it cannot wrap, and it turns away
    // "hyph_.dic" (9 = 5 + 4 characters), which has no code.
    if (file_name.size() <= prefix.size() + suffix.size() || file_name.rfind(prefix, 0) != 0 ||
        file_name.compare(file_name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return "";
    }
    // For hyph_de_DE.dic this takes 14 - 5 - 4 = 5 characters from position 5, "de_DE".
    std::string code = file_name.substr(prefix.size(), file_name.size() - prefix.size() - suffix.size());
    std::replace(code.begin(), code.end(), '_', '-');
    return code;
}

namespace {
const LanguageName* find_name(const std::string& code) {
    for (const LanguageName& n : language_names) {
        if (folded_language_code(n.code) == folded_language_code(code)) {
            return &n;
        }
    }
    for (const LanguageName& n : language_names) {
        if (n.code == primary(code)) {
            return &n;
        }
    }
    return nullptr;
}
}  // namespace

std::string language_name(const std::string& code) {
    const LanguageName* n = find_name(code);
    return n != nullptr ? n->name : code;
}

std::string own_language_name(const std::string& code) {
    const LanguageName* n = find_name(code);
    return n != nullptr ? n->own : code;
}

bool read_language(const std::string& path, LanguageFacts& facts, std::string& error) {
    std::string text;
    if (!read_pattern_file(path, text, error)) {
        facts = LanguageFacts{};
        facts.path = path;
        facts.code = language_code_of(file_name(path));
        return false;
    }
    return read_language_text(path, text, facts, error);
}

bool read_language_text(const std::string& path, std::string_view text, LanguageFacts& facts,
                        std::string& error) {
    facts = LanguageFacts{};
    facts.path = path;
    facts.code = language_code_of(file_name(path));
    std::size_t at = 0;
    std::string_view line;
    if (!next_line(text, at, line)) {
        error = path + ": cannot be read";
        return false;
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
    }
    facts.encoding = std::string(line);
    const std::string language = primary(facts.code);
    facts.apostrophe = std::any_of(std::begin(apostrophe_languages), std::end(apostrophe_languages),
                                   [&](const char* code) { return language == code; });
    PatternDecoder decoder(facts.encoding);
    CharacterSet seen;
    std::size_t number = 1;
    while (next_line(text, at, line)) {
        ++number;
        std::size_t word_at = 0;
        const std::string_view first = next_word(line, word_at);
        if (first.empty() || first[0] == '%' || first[0] == '#') {
            continue;
        }
        if (is_keyword(first)) {
            int value = 0;
            if (first == "LEFTHYPHENMIN" && next_number(line, word_at, value)) {
                facts.limits.left = value;
            } else if (first == "RIGHTHYPHENMIN" && next_number(line, word_at, value)) {
                facts.limits.right = value;
            } else if (first == "COMPOUNDLEFTHYPHENMIN" && next_number(line, word_at, value)) {
                facts.limits.compound_left = value;
            } else if (first == "COMPOUNDRIGHTHYPHENMIN" && next_number(line, word_at, value)) {
                facts.limits.compound_right = value;
            } else if (first == "NOHYPHEN") {
                const std::string_view list = next_word(line, word_at);
                facts.apostrophe = facts.apostrophe || list.find('\'') != std::string_view::npos;
            }
            continue;
        }
        if (!decoder.decode(first.substr(0, first.find('/')), seen)) {
            error = path + ":" + std::to_string(number) + ": not in the encoding its first line names (" +
                    facts.encoding + ")";
            return false;
        }
    }
    // what each character the patterns hold makes of the language, once a
    // character: its letters and their capitals, ascending
    CharacterSet letters;
    bool latin = true;
    seen.each([&](char32_t c) {
        if (c == U'\'' || c == U'\u2019') {
            facts.apostrophe = true;
        } else if (is_letter(c) && !is_typed_form(c)) {
            letters.add(lower_case(c));
            letters.add(upper_case(c));
        } else if (c > U'\x7F' && !is_typed_form(c)) {
            // a letter of another alphabet, a combining mark, Catalan's
            // middle dot: the language's words hold it all the same
            letters.add(c);
        }
        latin = latin && !in_other_script(c);
    });
    letters.each([&](char32_t c) { facts.letters.push_back(c); });
    facts.latin = latin;
    if (latin) {
        facts.alphabet = latin_alphabet(facts.code);
    } else {
        facts.alphabet = other_alphabet(facts.code);
    }
    return true;
}

LanguageSettings language_settings(const LanguageFacts& facts, const CodePage& page) {
    LanguageSettings settings;
    // the file behind a link names the dictionary: hyph_de_DE for hyph_de
    std::string real;
    const std::string file = file_stem(!facts.opened.empty()         ? facts.opened
                                       : real_path(facts.path, real) ? real
                                                                     : facts.path);
    // a file whose name gives no language (one the user built) is named by its file alone
    const std::string name = facts.code.empty() ? std::string() : language_name(facts.code);
    settings.description =
        (name.empty() ? std::string("Hyphenation") : name + " hyphenation") + " dictionary (" + file + ")";
    std::array<bool, code_page_bytes> bytes{};  // the word characters, by byte
    for (const std::u32string* letters : {&facts.letters, &facts.alphabet}) {
        for (char32_t c : *letters) {
            uint8_t byte = 0;
            // a pattern's character shown among the control codes (in code
            // page 437 the section sign is 15h) is typed as no word's letter
            if (to_code_page(c, page, byte) && byte >= first_shown_code && byte != delete_code) {
                bytes[byte] = true;
            }
        }
    }
    if (facts.latin && !facts.alphabet.empty()) {
        for (unsigned code = 1; code < code_page_bytes; ++code) {
            bytes[code] = bytes[code] || is_latin_letter(from_code_page(static_cast<uint8_t>(code), page));
        }
    }
    bytes['\''] = bytes['\''] || facts.apostrophe;
    bytes['-'] = bytes['-'] || facts.hyphen;
    settings.characters.clear();
    for (unsigned code = 0; code < code_page_bytes; ++code) {
        if (bytes[code]) {
            settings.characters.push_back(static_cast<uint8_t>(code));
        }
    }
    settings.min_before_hyphen = facts.limits.left > 0 ? facts.limits.left : default_limit;
    settings.min_after_hyphen = facts.limits.right > 0 ? facts.limits.right : default_limit;
    return settings;
}

}  // namespace host
