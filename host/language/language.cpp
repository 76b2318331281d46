// A pattern file's language and the resident settings that follow from it
// (see host/language.h). Pattern files are decoded with iconv from the
// encoding their first line names.
#include "host/language.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "host/iconv_text.h"
#include "host/paths.h"

namespace host {

namespace {

constexpr const char* file_prefix = "hyph_";
constexpr const char* file_suffix = ".dic";
constexpr int default_limit = 2;
constexpr uint8_t first_shown_code = 0x20;  // below it the control codes
constexpr uint8_t delete_code = 0x7F;
constexpr std::uintmax_t largest_pattern_file = 16u << 20;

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

std::string primary(const std::string& code) { return folded_language_code(code.substr(0, code.find('-'))); }

// text in encoding as Unicode; false when iconv does not know it or the
// text is not in it.
bool decode(const std::string& encoding, const std::string& text, std::u32string& out) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        out.assign(text.begin(), text.end());
        return true;
    }
    std::string buffer;
    if (!iconv_text("UTF-32LE", encoding, text, buffer)) {
        return false;
    }
    out.clear();
    for (std::size_t at = 0; at + 4 <= buffer.size(); at += 4) {
        const auto* b = reinterpret_cast<const unsigned char*>(buffer.data() + at);
        out.push_back(static_cast<char32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (b[3] << 24)));
    }
    return true;
}

bool is_keyword(const std::string& word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The next line of text from at, without its line feed, as std::getline
// takes it; false at the end.
bool next_line(const std::string& text, std::size_t& at, std::string& line) {
    if (at >= text.size()) {
        return false;
    }
    const std::size_t end = std::min(text.find('\n', at), text.size());
    line.assign(text, at, end - at);
    at = end + 1;
    return true;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The next word of line from at, past the blanks before it ("" when none).
std::string next_word(const std::string& line, std::size_t& at) {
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
bool next_number(const std::string& line, std::size_t at, int& value) {
    const char* start = line.c_str() + at;
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

// The whole of the file at path, at most limit bytes; false when it
// cannot be opened or read.
bool read_text(const std::string& path, std::uintmax_t limit, std::string& text) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        return false;
    }
    text.clear();
    char block[1 << 14];
    for (std::size_t got = 0; text.size() <= limit && (got = std::fread(block, 1, sizeof block, in)) > 0;) {
        text.append(block, got);
    }
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    return !failed;
}

}  // namespace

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
    if (file_name.size() <= prefix.size() + suffix.size() || file_name.rfind(prefix, 0) != 0 ||
        file_name.compare(file_name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return "";
    }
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
    facts = LanguageFacts{};
    facts.path = path;
    facts.code = language_code_of(file_name(path));
    std::uintmax_t size = 0;
    if (!is_regular_file(path)) {
        error = path + ": not a readable pattern file";
        return false;
    }
    if (!file_size(path, size) || size > largest_pattern_file) {
        error = path + ": larger than 16 MiB, not a pattern file";
        return false;
    }
    std::string text;
    std::size_t at = 0;
    std::string line;
    if (!read_text(path, largest_pattern_file, text) || !next_line(text, at, line)) {
        error = path + ": cannot be read";
        return false;
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
        line.pop_back();
    }
    facts.encoding = line;
    const std::set<std::string> apostrophes(std::begin(apostrophe_languages), std::end(apostrophe_languages));
    facts.apostrophe = apostrophes.count(primary(facts.code)) != 0;
    std::set<char32_t> letters;
    bool latin = true;
    std::size_t number = 1;
    while (next_line(text, at, line)) {
        ++number;
        std::size_t word_at = 0;
        const std::string first = next_word(line, word_at);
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
                const std::string list = next_word(line, word_at);
                facts.apostrophe = facts.apostrophe || list.find('\'') != std::string::npos;
            }
            continue;
        }
        std::u32string pattern;
        if (!decode(facts.encoding, first.substr(0, first.find('/')), pattern)) {
            error = path + ":" + std::to_string(number) + ": not in the encoding its first line names (" +
                    facts.encoding + ")";
            return false;
        }
        for (char32_t c : pattern) {
            if (c == U'\'' || c == U'\u2019') {
                facts.apostrophe = true;
            } else if (is_letter(c) && !is_typed_form(c)) {
                letters.insert(lower_case(c));
                letters.insert(upper_case(c));
            } else if (c > U'\x7F' && !is_typed_form(c)) {
                // a letter of another alphabet, a combining mark, Catalan's
                // middle dot: the language's words hold it all the same
                letters.insert(c);
            }
            latin = latin && !in_other_script(c);
        }
    }
    facts.letters.assign(letters.begin(), letters.end());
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
    const std::string file = file_stem(real_path(facts.path, real) ? real : facts.path);
    // a file whose name gives no language (one the user built) is named by its file alone
    const std::string name = facts.code.empty() ? std::string() : language_name(facts.code);
    settings.description =
        (name.empty() ? std::string("Hyphenation") : name + " hyphenation") + " dictionary (" + file + ")";
    std::set<uint8_t> bytes;
    for (const std::u32string* letters : {&facts.letters, &facts.alphabet}) {
        for (char32_t c : *letters) {
            uint8_t byte = 0;
            // a pattern's character shown among the control codes (in code
            // page 437 the section sign is 15h) is typed as no word's letter
            if (to_code_page(c, page, byte) && byte >= first_shown_code && byte != delete_code) {
                bytes.insert(byte);
            }
        }
    }
    if (facts.latin && !facts.alphabet.empty()) {
        for (unsigned code = 1; code < 256; ++code) {
            if (is_latin_letter(from_code_page(static_cast<uint8_t>(code), page))) {
                bytes.insert(static_cast<uint8_t>(code));
            }
        }
    }
    if (facts.apostrophe) {
        bytes.insert('\'');
    }
    if (facts.hyphen) {
        bytes.insert('-');
    }
    settings.characters.assign(bytes.begin(), bytes.end());
    settings.min_before_hyphen = facts.limits.left > 0 ? facts.limits.left : default_limit;
    settings.min_after_hyphen = facts.limits.right > 0 ? facts.limits.right : default_limit;
    return settings;
}

}  // namespace host
