// The languages of the PC's code pages as the DOS package and the web page
// offer them: each with the Debian pattern file it is made from, the name
// of its prepared file on DOS, the code page its letters need and the DOS
// keyboard layout (KEYB) that goes with it. The one source of these facts:
// the launcher takes a listed language's code page from here, the DOS
// package's list (dos/CMakeLists.txt) and the web page's picker
// (web/CMakeLists.txt) read the table's lines through
// cmake/dos_languages.cmake.
//
// To add one: a line in the table, in the same shape (one entry a line,
// five fields, as CMake reads them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

struct DosLanguage {
    const char* code;      // as --language takes it: "pl-PL"
    const char* file;      // the Debian file's: hyph_pl_PL.dic
    const char* dos_name;  // the prepared file's: QUILMAR\PL.PAT
    uint16_t code_page;
    const char* keyboard;  // KEYB's layout
};

// clang-format off
inline constexpr DosLanguage dos_languages[] = {
    {"en-GB", "en_GB", "EN_GB", 437, "uk"},
    {"nl-NL", "nl_NL", "NL", 850, "nl"},
    {"sv-SE", "sv_SE", "SV", 850, "sv"},
    {"es-ES", "es_ES", "ES", 850, "sp"},
    {"it-IT", "it_IT", "IT", 437, "it"},
    {"de-DE", "de_DE", "DE", 850, "gr"},
    {"pl-PL", "pl_PL", "PL", 852, "pl"},
    {"cs-CZ", "cs_CZ", "CS", 852, "cz"},
    {"sk-SK", "sk_SK", "SK", 852, "sk"},
    {"hr-HR", "hr_HR", "HR", 852, "hr"},
    {"sl-SI", "sl_SI", "SL", 852, "yu"},
    {"sr-Latn-RS", "sr-Latn_RS", "SR_LATN", 852, "yu"},
    {"hu-HU", "hu_HU", "HU", 852, "hu"},
    {"ro-RO", "ro_RO", "RO", 852, "ro"},
    {"da-DK", "da_DK", "DA", 850, "dk"},
    {"nb-NO", "nb_NO", "NB", 850, "no"},
    {"nn-NO", "nn_NO", "NN", 850, "no"},
    {"is-IS", "is_IS", "IS", 850, "is"},
    {"ca-ES", "ca_ES", "CA", 850, "sp"},
    {"gl-ES", "gl_ES", "GL", 850, "sp"},
    // no layout has every accent of Afrikaans: the US one, and Alt with the
    // code on the numeric keypad for the accented letters
    {"af-ZA", "af_ZA", "AF", 850, "us"},
    {"id-ID", "id_ID", "ID", 437, "us"},
    {"pt-PT", "pt_PT", "PT", 860, "po"},
    {"pt-BR", "pt_BR", "PT_BR", 860, "br"},
    {"ru-RU", "ru_RU", "RU", 866, "ru"},
    // KEYB BG has no code page 866 form: the Russian layout has every letter
    {"bg-BG", "bg_BG", "BG", 866, "ru"},
    {"el-GR", "el_GR", "EL", 737, "gk"},
    {"lt-LT", "lt_LT", "LT", 775, "lt"},
    {"lv-LV", "lv_LV", "LV", 775, "lv"},
};
// clang-format on

// The listed language that code names ("pl-PL", or a bare "pl" for the
// entry of its language and a region); null when none is listed. Codes are
// compared folded: case aside, '_' as '-'.
inline const DosLanguage* find_dos_language(const std::string& code) {
    const auto folded = [](std::string text) {
        for (char& c : text) {
            c = c == '_' ? '-' : (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        return text;
    };
    const std::string wanted = folded(code);
    for (const DosLanguage& language : dos_languages) {
        const std::string listed = folded(language.code);
        const std::size_t dash = listed.find('-');
        const bool language_and_region =
            dash != std::string::npos && listed.find('-', dash + 1) == std::string::npos;
        if (listed == wanted || (language_and_region && listed.substr(0, dash) == wanted)) {
            return &language;
        }
    }
    return nullptr;
}

}  // namespace host
