// The installed languages and what follows from a pattern file (see
// languages.h); what a pattern file tells is host/language's.
#include "launcher/languages/languages.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "console/line_editor.h"
#include "host/dos_languages.h"
#include "host/paths.h"

namespace launcher {

namespace {

constexpr unsigned utf8_continuation_mask = 0xC0;  // a continuation byte is 10xxxxxx
constexpr unsigned utf8_continuation = 0x80;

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

}  // namespace

std::vector<InstalledLanguage> installed_languages(const std::string& directory) {
    std::vector<InstalledLanguage> found;
    std::vector<std::string> names;
    host::directory_entries(directory, names);
    for (const std::string& name : names) {
        const std::string code = host::language_code_of(name);
        const std::string path = host::join_path(directory, name);
        if (!code.empty() && host::is_regular_file(path)) {
            found.push_back({code, path});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const InstalledLanguage& a, const InstalledLanguage& b) { return a.code < b.code; });
    return found;
}

bool find_language(const std::string& directory, const std::string& code, std::string& path,
                   std::string& error) {
    const std::vector<InstalledLanguage> installed = installed_languages(directory);
    const std::string wanted = host::folded_language_code(code);
    const std::string doubled = wanted + "-" + wanted;  // de-de, sv-sv: the language's home region
    const InstalledLanguage* home = nullptr;
    const InstalledLanguage* first_region = nullptr;
    for (const InstalledLanguage& l : installed) {
        const std::string have = host::folded_language_code(l.code);
        if (have == wanted) {
            path = l.path;
            return true;
        }
        if (have == doubled && home == nullptr) {
            home = &l;
        }
        if (wanted.find('-') == std::string::npos && have.rfind(wanted + "-", 0) == 0 &&
            first_region == nullptr) {
            first_region = &l;
        }
    }
    if (home != nullptr || first_region != nullptr) {
        path = (home != nullptr ? home : first_region)->path;
        return true;
    }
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

std::u32string missing_letters(const std::u32string& letters, const host::CodePage& page) {
    std::u32string missing;
    for (char32_t c : letters) {
        uint8_t byte = 0;
        // the sharp s has no capital of its own, so no code page has one
        if (!host::to_code_page(c, page, byte) && c != U'\u1E9E') {
            missing.push_back(c);
        }
    }
    return missing;
}

std::u32string editing_key_letters(const std::u32string& letters, const host::CodePage& page) {
    constexpr int16_t editing_keys[] = {silbora::key_home,      silbora::key_left,      silbora::key_right,
                                        silbora::key_end,       silbora::key_insert,    silbora::key_delete,
                                        silbora::key_ctrl_left, silbora::key_ctrl_right};
    std::u32string found;
    for (char32_t c : letters) {
        uint8_t byte = 0;
        if (host::to_code_page(c, page, byte) &&
            std::find(std::begin(editing_keys), std::end(editing_keys), byte) != std::end(editing_keys)) {
            found.push_back(c);
        }
    }
    return found;
}

namespace {
// The language's code, or its file where the name gives none.
std::string named(const LanguageFacts& facts) { return facts.code.empty() ? facts.path : facts.code; }
}  // namespace

const host::CodePage* code_page_for(const LanguageFacts& facts, int chosen, std::string& error) {
    if (chosen != 0) {
        const host::CodePage* page = host::find_code_page(chosen);
        const std::u32string missing = missing_letters(facts.letters, *page);
        if (!missing.empty()) {
            error = "code page " + std::to_string(chosen) + " cannot show every letter of " + named(facts) +
                    ": " + spaced(missing);
            return nullptr;
        }
        return page;
    }
    // a language of the DOS package takes its page there; a letter of its
    // patterns that the page lacks is no word character (Greek's ΐ and ΰ in
    // 737: in 869 the program would take Σ, Φ, φ and χ, whose codes are
    // those of its editing keys, for Home, End, Ins and the like)
    if (const host::DosLanguage* listed = host::find_dos_language(facts.code); listed != nullptr) {
        if (const host::CodePage* page = host::find_code_page(listed->code_page); page != nullptr) {
            return page;
        }
    }
    // the first page that shows them all, and where all of them can be
    // typed when one does (Portuguese in 860: in 850 Ã and Ê have the codes
    // of editing keys); else the first that shows the language's alphabet
    // (Hungarian's loan words' à or ñ aside); else the one that lacks
    // fewest is named
    const std::u32string own = facts.letters + facts.alphabet;
    const host::CodePage* shows_all = nullptr;
    const host::CodePage* closest = nullptr;
    std::u32string fewest;
    for (const host::CodePage* page : host::code_pages) {
        const std::u32string missing = missing_letters(facts.letters, *page);
        if (missing.empty() && editing_key_letters(own, *page).empty()) {
            return page;
        }
        if (missing.empty() && shows_all == nullptr) {
            shows_all = page;
        }
        if (closest == nullptr || missing.size() < fewest.size()) {
            closest = page;
            fewest = missing;
        }
    }
    if (shows_all != nullptr) {
        return shows_all;
    }
    for (const host::CodePage* page : host::code_pages) {
        if (!facts.alphabet.empty() && missing_letters(facts.alphabet, *page).empty()) {
            return page;
        }
    }
    error = "no code page shows every letter of " + named(facts) + ": code page " +
            std::to_string(closest->number) + " lacks only " + spaced(fewest);
    return nullptr;
}

void follow_language(const LanguageFacts& facts, const host::CodePage& page,
                     components::ResidentSettings& settings) {
    const host::LanguageSettings language = host::language_settings(facts, page);
    std::string ignored;
    components::apply_resident_setting(settings, "description", language.description, ignored);
    std::string characters;
    for (uint8_t b : language.characters) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", b);
        characters += escape;
    }
    components::apply_resident_setting(settings, "characters", characters, ignored);
    settings.min_before_hyphen = static_cast<int16_t>(language.min_before_hyphen);
    settings.min_after_hyphen = static_cast<int16_t>(language.min_after_hyphen);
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
        std::string file;
        host::real_path(l.path, file);  // "" when it cannot be resolved
        std::string error;
        auto found = read.find(file);
        if (found == read.end()) {
            LanguageFacts facts;
            const bool ok = read_language(l.path, facts, error);
            found = read.emplace(file, std::make_pair(ok, facts)).first;
        }
        LanguageFacts facts = found->second.second;
        facts.code = l.code;
        std::string shows;
        if (!found->second.first) {
            shows = "unreadable: " + error;
        } else if (const host::CodePage* page = code_page_for(facts, chosen, error); page != nullptr) {
            // the letters the page lacks are no word characters
            const std::u32string left_out = missing_letters(facts.alphabet, *page);
            const std::u32string unshown = missing_letters(facts.letters, *page);
            std::set<char32_t> lacking(left_out.begin(), left_out.end());
            lacking.insert(unshown.begin(), unshown.end());
            shows = "code page " + std::to_string(page->number);
            if (lacking.empty()) {
                shows += " shows all its letters";
            } else if (unshown.empty()) {
                shows += " shows its patterns' letters, not " + spaced(left_out) +
                         " of its alphabet (no word characters)";
            } else {
                shows += " shows all its letters but " +
                         spaced(std::u32string(lacking.begin(), lacking.end())) + " (no word characters)";
            }
            std::set<char32_t> own(facts.letters.begin(), facts.letters.end());
            own.insert(facts.alphabet.begin(), facts.alphabet.end());
            const std::u32string keys = editing_key_letters(std::u32string(own.begin(), own.end()), *page);
            if (!keys.empty()) {
                shows +=
                    "; " + spaced(keys) + " cannot be typed (the program takes their codes for editing keys)";
            }
        } else {
            shows = error;
        }
        // the language's own name, padded by characters (it is UTF-8)
        std::string name = host::own_language_name(l.code);
        std::size_t characters = 0;
        for (char c : name) {
            characters +=
                (static_cast<unsigned char>(c) & utf8_continuation_mask) != utf8_continuation ? 1 : 0;
        }
        constexpr std::size_t name_column = 18;
        name.append(characters < name_column ? name_column - characters : 1, ' ');
        char code[32];
        std::snprintf(code, sizeof code, "%-12s ", l.code.c_str());
        char file_name[32];
        std::snprintf(file_name, sizeof file_name, "%-22s ", host::file_name(l.path).c_str());
        out.append(code).append(name).append(file_name).append(shows).append("\n");
    }
    return out;
}

}  // namespace launcher
