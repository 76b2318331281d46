// The installed languages and what follows from a pattern file (see
// languages.h). Pattern files are decoded with iconv from the encoding
// their first line names.
#include "launcher/languages.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace launcher {

namespace {

constexpr const char* file_prefix = "hyph_";
constexpr const char* file_suffix = ".dic";
// Used by follow_language for a side whose limit in the pattern file is missing, zero or negative.
constexpr int default_limit = 2;
// 16u << 20 is 16777216 bytes; a file of exactly that size is still read, one byte more is
// refused.
constexpr std::uintmax_t largest_pattern_file = 16u << 20;

// Languages whose words hold apostrophes (l'amico, don't, 's avonds).
constexpr const char* apostrophe_languages[] = {"af", "ca", "de", "en", "fr", "ga", "it", "nl", "oc"};

struct LanguageName {
    const char* code;
    const char* name;
};
// name_of looks for the whole code first and then for the part before the hyphen, so "en-GB" gives
// "British English" while "en-AU" falls back to the "en" entry. A regional entry needs its plain
// one beside it for that fallback.
constexpr LanguageName language_names[] = {
    {"en-US", "US English"},
    {"en-GB", "British English"},
    {"en", "English"},
    {"de", "German"},
    {"nl", "Dutch"},
    {"sv", "Swedish"},
    {"es", "Spanish"},
    {"it", "Italian"},
    {"da", "Danish"},
    {"nb", "Norwegian Bokmal"},
    {"nn", "Norwegian Nynorsk"},
    {"pt", "Portuguese"},
    {"is", "Icelandic"},
    {"af", "Afrikaans"},
    {"fr", "French"},
    {"ca", "Catalan"},
    {"gl", "Galician"},
    {"id", "Indonesian"},
    {"zu", "Zulu"},
    {"fi", "Finnish"},
    {"et", "Estonian"},
    {"eu", "Basque"},
    {"ga", "Irish"},
    {"oc", "Occitan"},
    {"ro", "Romanian"},
    {"sq", "Albanian"},
    {"lt", "Lithuanian"},
};

// Brings codes to one form for comparison: "de_DE", "de-DE" and "DE-de" all become "de-de". It
// works on ASCII bytes without the locale; bytes outside A to Z and '_' stay as they are.
std::string lower_ascii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if (c == '_') {
            c = '-';
        }
    }
    return text;
}

// The cut at '-' comes before lower_ascii turns underscores into hyphens, so code must already
// have the form code_of gives: "de-AT" becomes "de", but "de_AT" would become "de-at".
std::string primary(const std::string& code) { return lower_ascii(code.substr(0, code.find('-'))); }

// "hyph_de_DE.dic" -> "de-DE"; empty when the name is not a pattern file's.
std::string code_of(const std::string& file_name) {
    const std::string prefix = file_prefix;
    const std::string suffix = file_suffix;
    // The length test comes first, so that the subtraction after it cannot wrap. With <= at least
    // one character must stand between prefix and suffix: "hyph_.dic" gives no code.
    if (file_name.size() <= prefix.size() + suffix.size() || file_name.rfind(prefix, 0) != 0 ||
        file_name.compare(file_name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return "";
    }
    std::string code = file_name.substr(prefix.size(), file_name.size() - prefix.size() - suffix.size());
    std::replace(code.begin(), code.end(), '_', '-');
    return code;
}

std::string name_of(const std::string& code) {
    for (const LanguageName& n : language_names) {
        if (lower_ascii(n.code) == lower_ascii(code)) {
            return n.name;
        }
    }
    for (const LanguageName& n : language_names) {
        if (n.code == primary(code)) {
            return n.name;
        }
    }
    // A language without an entry is shown by its code, so the description is not left without a
    // name.
    return code;
}

// text in encoding as Unicode; false when iconv does not know it or the
// text is not in it.
bool decode(const std::string& encoding, const std::string& text, std::u32string& out) {
    // Plain ASCII text is copied without iconv, which spares a converter for most patterns of a
    // typical file. It also means that the encoding's name is first put to iconv at a text with a
    // byte of 0x80 or above.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        out.assign(text.begin(), text.end());
        return true;
    }
    // Naming the byte order keeps iconv from putting a byte order mark in front and fixes how the
    // bytes are put together below, whatever the host's own order.
    iconv_t cd = iconv_open("UTF-32LE", encoding.c_str());
    // iconv's failure value is (iconv_t)-1
    if (cd == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
        return false;
    }
    std::string in = text;
    // Room for one four-byte character per input byte, and four bytes over. If it did not suffice,
    // iconv would fail and the text would be refused, not cut short.
    std::string buffer(in.size() * 4 + 4, '\0');
    char* src = in.data();
    std::size_t src_left = in.size();
    char* dst = buffer.data();
    std::size_t dst_left = buffer.size();
    // An invalid sequence and one cut off at the end of the text both give -1, so a text is
    // decoded whole or refused.
    const bool ok = iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!ok) {
        return false;
    }
    out.clear();
    // iconv has moved dst to the end of what it wrote; the zeros after it are room left over and
    // must not be read as characters.
    for (const char* p = buffer.data(); p + 4 <= dst; p += 4) {
        const auto* b = reinterpret_cast<const unsigned char*>(p);
        out.push_back(static_cast<char32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (b[3] << 24)));
    }
    return true;
}

std::string spaced(const std::u32string& letters) {
    std::string out;
    for (char32_t c : letters) {
        if (!out.empty()) {
            out += ' ';
        }
        host::append_utf8(out, c);
    }
    return out;
}

// Tells setting lines such as LEFTHYPHENMIN from patterns: a digit, a dot, a lower-case letter or
// a byte outside ASCII makes the word a pattern.
bool is_keyword(const std::string& word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

std::vector<InstalledLanguage> installed_languages(const std::string& directory) {
    std::vector<InstalledLanguage> found;
    std::error_code error;
    // With the error_code form, a directory that is missing or cannot be opened gives no entries
    // instead of an exception, so it looks like one with no languages installed.
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string code = code_of(entry.path().filename().string());
        // The test follows symbolic links: a link to a pattern file counts as a language of its
        // own, a link that leads nowhere does not.
        if (!code.empty() && entry.is_regular_file(error)) {
            found.push_back({code, entry.path().string()});
        }
    }
    // find_language depends on this order: the first region it meets is the lowest code, not
    // whatever the directory happened to list first.
    std::sort(found.begin(), found.end(),
              [](const InstalledLanguage& a, const InstalledLanguage& b) { return a.code < b.code; });
    return found;
}

// An exact match wins, then the home region, then the first region by code. With de-AT, de-CH and
// de-DE installed, "de" notes de-AT as first region and de-DE as home, and de-DE is taken. With
// en-GB and en-US, "en" has no home and gives en-GB.
bool find_language(const std::string& directory, const std::string& code, std::string& path,
                   std::string& error) {
    const std::vector<InstalledLanguage> installed = installed_languages(directory);
    const std::string wanted = lower_ascii(code);
    const std::string doubled = wanted + "-" + wanted;  // de-de, sv-sv: the language's home region
    // Both point into installed, which therefore must not change before the path is taken from
    // them.
    const InstalledLanguage* home = nullptr;
    const InstalledLanguage* first_region = nullptr;
    for (const InstalledLanguage& l : installed) {
        const std::string have = lower_ascii(l.code);
        if (have == wanted) {
            path = l.path;
            return true;
        }
        if (have == doubled && home == nullptr) {
            home = &l;
        }
        // Only a code without a region may settle for some region; asking for "de-LU" does not
        // quietly give de-AT.
        if (wanted.find('-') == std::string::npos && have.rfind(wanted + "-", 0) == 0 &&
            first_region == nullptr) {
            first_region = &l;
        }
    }
    if (home != nullptr || first_region != nullptr) {
        path = (home != nullptr ? home : first_region)->path;
        return true;
    }
    // Two file names can lead to one code (hyph_de_DE.dic and hyph_de-DE.dic); the set names it
    // once in the message.
    std::set<std::string> languages;
    for (const InstalledLanguage& l : installed) {
        languages.insert(l.code);
    }
    error = "no pattern file for '" + code + "' in " + directory;
    if (languages.empty()) {
        error += " (none installed; e.g. apt-get install hyphen-de)";
    } else {
        error += " (installed:";
        for (const std::string& l : languages) {
            error += " " + l;
        }
        error += ")";
    }
    return false;
}

// Starts from fresh facts, takes the first line as the encoding and gathers limits, letters and
// the apostrophe from the rest. On failure facts stays partly filled, with path and code set, so
// the result must be tested before the letters are used.
bool read_language(const std::string& path, LanguageFacts& facts, std::string& error) {
    facts = LanguageFacts{};
    facts.path = path;
    const std::filesystem::path file(path);
    facts.code = code_of(file.filename().string());
    std::error_code status;
    if (!std::filesystem::is_regular_file(file, status)) {
        error = path + ": not a readable pattern file";
        return false;
    }
    // If the size cannot be had, file_size gives the largest uintmax_t, so that case is refused
    // here too.
    if (std::filesystem::file_size(file, status) > largest_pattern_file) {
        error = path + ": larger than 16 MiB, not a pattern file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line)) {
        error = path + ": cannot be read";
        return false;
    }
    // iconv_open is given this name as it stands, so the carriage return of a DOS line end or a
    // trailing blank would make it another name.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
        line.pop_back();
    }
    facts.encoding = line;
    const std::set<std::string> apostrophes(std::begin(apostrophe_languages), std::end(apostrophe_languages));
    facts.apostrophe = apostrophes.count(primary(facts.code)) != 0;
    std::set<char32_t> letters;
    std::size_t number = 1;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first.empty() || first[0] == '%' || first[0] == '#') {
            continue;
        }
        if (is_keyword(first)) {
            int value = 0;
            // When no number follows the keyword, none of the branches takes the line and the
            // limit keeps the value it had. Keywords not listed here are passed over in the same
            // way.
            if (first == "LEFTHYPHENMIN" && (words >> value)) {
                facts.limits.left = value;
            } else if (first == "RIGHTHYPHENMIN" && (words >> value)) {
                facts.limits.right = value;
            } else if (first == "COMPOUNDLEFTHYPHENMIN" && (words >> value)) {
                facts.limits.compound_left = value;
            } else if (first == "COMPOUNDRIGHTHYPHENMIN" && (words >> value)) {
                facts.limits.compound_right = value;
            } else if (first == "NOHYPHEN") {
                std::string list;
                words >> list;
                facts.apostrophe = facts.apostrophe || list.find('\'') != std::string::npos;
            }
            continue;
        }
        std::u32string pattern;
        // Only what stands before a '/' is decoded: of "1c4k/k=k" that is "1c4k". The rest
        // describes a changed spelling at the break and does not count towards the letters.
        if (!decode(facts.encoding, first.substr(0, first.find('/')), pattern)) {
            error = path + ":" + std::to_string(number) + ": not in the encoding its first line names (" +
                    facts.encoding + ")";
            return false;
        }
        for (char32_t c : pattern) {
            // Either apostrophe sets the flag and is kept out of letters, so a code page without
            // U+2019 is not turned down for it; follow_language adds the plain one.
            if (c == U'\'' || c == U'\u2019') {
                facts.apostrophe = true;
            } else if (host::is_letter(c)) {
                // Both cases go in, whichever one the pattern has, because a typed word may hold
                // either and the code page has to show both.
                letters.insert(host::lower_case(c));
                letters.insert(host::upper_case(c));
            }
        }
    }
    // The set leaves the letters without repeats and in code point order, which is also the order
    // in which an error message lists them.
    facts.letters.assign(letters.begin(), letters.end());
    return true;
}

std::u32string missing_letters(const LanguageFacts& facts, const host::CodePage& page) {
    std::u32string missing;
    for (char32_t c : facts.letters) {
        uint8_t byte = 0;
        // the sharp s has no capital of its own, so neither code page has one
        if (!host::to_code_page(c, page, byte) && c != U'\u1E9E') {
            missing.push_back(c);
        }
    }
    return missing;
}

// chosen is 0 to have a page picked, or else a number that find_code_page knows, since its result
// is used at once. A chosen page that lacks a letter is an error; no other page is tried in its
// place.
const host::CodePage* code_page_for(const LanguageFacts& facts, int chosen, std::string& error) {
    if (chosen != 0) {
        const host::CodePage* page = host::find_code_page(chosen);
        const std::u32string missing = missing_letters(facts, *page);
        if (!missing.empty()) {
            error = "code page " + std::to_string(chosen) + " cannot show every letter of " + facts.code +
                    ": " + spaced(missing);
            return nullptr;
        }
        return page;
    }
    // The order is the preference: where both pages have every letter, 437 is taken, and 850 comes
    // in when 437 lacks one.
    for (const host::CodePage* page : {&host::code_page_437(), &host::code_page_850()}) {
        if (missing_letters(facts, *page).empty()) {
            return page;
        }
    }
    // The letters listed are those that 850 lacks; 437 may lack others.
    error = "neither code page 437 nor 850 can show every letter of " + facts.code + ": " +
            spaced(missing_letters(facts, host::code_page_850()));
    return nullptr;
}

void follow_language(const LanguageFacts& facts, const host::CodePage& page,
                     components::ResidentSettings& settings) {
    // the file behind a link names the dictionary: hyph_de_DE for hyph_de
    std::error_code unresolved;
    const std::filesystem::path real = std::filesystem::canonical(facts.path, unresolved);
    const std::string file = (unresolved ? std::filesystem::path(facts.path) : real).stem().string();
    std::string ignored;
    components::apply_resident_setting(
        settings, "description", name_of(facts.code) + " hyphenation dictionary (" + file + ")", ignored);
    // Ordered and without repeats: letters that share a byte in the page are listed once.
    std::set<uint8_t> bytes;
    for (char32_t c : facts.letters) {
        uint8_t byte = 0;
        // A letter without a byte is passed over. After code_page_for has accepted the page, that
        // can only be the capital sharp s.
        if (host::to_code_page(c, page, byte)) {
            bytes.insert(byte);
        }
    }
    if (facts.apostrophe) {
        bytes.insert('\'');
    }
    if (facts.hyphen) {
        bytes.insert('-');
    }
    std::string characters;
    for (uint8_t b : bytes) {
        // An escape is four characters and the ending zero, so it fits: byte 0x41 is written as
        // \x41, and the apostrophe as \x27.
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", b);
        characters += escape;
    }
    components::apply_resident_setting(settings, "characters", characters, ignored);
    // A limit of 3 in the file is taken over as 3; a limit of 0 becomes default_limit, 2.
    settings.min_before_hyphen =
        static_cast<int16_t>(facts.limits.left > 0 ? facts.limits.left : default_limit);
    settings.min_after_hyphen =
        static_cast<int16_t>(facts.limits.right > 0 ? facts.limits.right : default_limit);
}

std::string language_list(const std::string& directory, int chosen) {
    std::string out;
    const std::vector<InstalledLanguage> installed = installed_languages(directory);
    if (installed.empty()) {
        return out;
    }
    // the files behind the links are read once
    std::map<std::string, std::pair<bool, LanguageFacts>> read;
    for (const InstalledLanguage& l : installed) {
        std::error_code ignored;
        const std::string file = std::filesystem::canonical(l.path, ignored).string();
        std::string error;
        auto found = read.find(file);
        if (found == read.end()) {
            LanguageFacts facts;
            const bool ok = read_language(l.path, facts, error);
            found = read.emplace(file, std::make_pair(ok, facts)).first;
        }
        // A copy, because several links can share one cached entry: each line gets its own code in
        // the messages while the entry stays as it was read.
        LanguageFacts facts = found->second.second;
        facts.code = l.code;
        std::string shows;
        if (!found->second.first) {
            shows = "unreadable: " + error;
        } else if (const host::CodePage* page = code_page_for(facts, chosen, error); page != nullptr) {
            shows = "code page " + std::to_string(page->number) + " shows all its letters";
        } else {
            shows = error;
        }
        char head[64];
        // The columns are padded, not cut: a longer code pushes the rest to the right. snprintf
        // ends the head at 63 characters, so a very long file name loses its end.
        std::snprintf(head, sizeof head, "%-12s %-22s ", l.code.c_str(),
                      std::filesystem::path(l.path).filename().c_str());
        out += head + shows + "\n";
    }
    return out;
}

}  // namespace launcher
