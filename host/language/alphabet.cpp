// The letters of a language written in the Latin alphabet (see
// host/language.h): a-z and A-Z, and the accented letters its spelling
// uses, from a table by language code. Pattern files often hold only the
// letters their patterns happen to need (the Spanish ones have no k or w,
// the Italian ones no accents), so these are added to the pattern letters.
#include <algorithm>
#include <utility>

#include "host/language.h"

namespace host {

namespace {

// The accented letters (in lower case) each language's spelling uses
// beside a-z; a language of the Latin alphabet that is not listed has a-z
// and the letters of its patterns.
struct Accents {
    const char* code;  // the primary language code, folded
    const char32_t* letters;
};
constexpr Accents accents[] = {
    {"af", U"áäèéêëíîïóôöúûüý"},
    {"ca", U"àçèéíïòóúü"},
    {"cs", U"áčďéěíňóřšťúůýž"},
    {"da", U"æøåé"},
    {"de", U"äöüß"},
    {"en", U""},
    {"es", U"áéíóúüñ"},
    {"et", U"äöõüšž"},
    {"eu", U"ñü"},
    {"fi", U"äöåšž"},
    {"fr", U"àâæçéèêëîïôœùûüÿ"},
    {"ga", U"áéíóú"},
    {"gl", U"áéíóúüñ"},
    {"hr", U"čćđšž"},
    {"hu", U"áéíóöőúüű"},
    {"id", U""},
    {"is", U"áðéíóúýþæö"},
    {"it", U"àèéìíîòóùú"},
    {"lt", U"ąčęėįšųūž"},
    {"lv", U"āčēģīķļņšūž"},
    {"nb", U"æøåé"},
    {"nl", U"áàéèëíïóöúü"},
    {"nn", U"æøåé"},
    {"no", U"æøåé"},
    {"oc", U"àáçèéíïòóúü"},
    {"pl", U"ąćęłńóśźż"},
    {"pt", U"áâãàçéêíóôõúü"},
    {"ro", U"ăâîșț"},
    {"sk", U"áäčďéíĺľňóôŕšťúýž"},
    {"sl", U"čšž"},
    {"sq", U"çë"},
    {"sr", U"čćđšž"},
    {"sv", U"åäöé"},
    {"zu", U""},
};

// letters and their capitals, ascending, each once
std::u32string ascending(std::u32string letters) {
    std::sort(letters.begin(), letters.end());
    letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
    return letters;
}

}  // namespace

std::u32string latin_alphabet(const std::string& code) {
    std::u32string letters;
    for (char32_t c = U'a'; c <= U'z'; ++c) {
        letters.push_back(c);
        letters.push_back(upper_case(c));
    }
    const std::string folded = folded_language_code(code);
    const std::string primary = folded.substr(0, folded.find('-'));
    for (const Accents& a : accents) {
        if (primary == a.code) {
            for (const char32_t* c = a.letters; *c != 0; ++c) {
                letters.push_back(*c);
                letters.push_back(upper_case(*c));
            }
        }
    }
    return ascending(std::move(letters));
}

std::u32string other_alphabet(const std::string& code) {
    // To add one: its primary code and its small letters.
    constexpr Accents alphabets[] = {
        {"ru", U"абвгдеёжзийклмнопрстуфхцчшщъыьэюя"}, {"bg", U"абвгдежзийклмнопрстуфхцчшщъьюя"},
        {"uk", U"абвгґдеєжзиіїйклмнопрстуфхцчшщьюя"}, {"be", U"абвгґдеёжзійклмнопрстуўфхцчшыьэюя"},
        {"sr", U"абвгдђежзијклљмнњопрстћуфхцчџш"},    {"el", U"αβγδεζηθικλμνξοπρσςτυφχψωάέήίόύώϊϋΐΰ"},
    };
    std::u32string letters;
    const std::string folded = folded_language_code(code);
    const std::string primary = folded.substr(0, folded.find('-'));
    for (const Accents& a : alphabets) {
        if (primary == a.code) {
            for (const char32_t* c = a.letters; *c != 0; ++c) {
                letters.push_back(*c);
                letters.push_back(upper_case(*c));
            }
        }
    }
    return ascending(std::move(letters));
}

bool is_typed_form(char32_t c) {
    constexpr char32_t ligatures_start = 0xFB00;  // ff, fi, fl, ffi, ffl, long st, st
    constexpr char32_t ligatures_end = 0xFB06;
    constexpr char32_t l_middle_dot_capital = 0x13F;
    constexpr char32_t l_middle_dot = 0x140;
    return (c >= ligatures_start && c <= ligatures_end) || c == l_middle_dot_capital || c == l_middle_dot;
}

bool is_latin_letter(char32_t c) {
    constexpr char32_t latin1_letters_start = 0xC0;
    constexpr char32_t extended_a_end = 0x17F;
    constexpr char32_t multiplication = 0xD7;
    constexpr char32_t division = 0xF7;
    constexpr char32_t additional_start = 0x1E00;
    constexpr char32_t additional_end = 0x1EFF;
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
           (c >= latin1_letters_start && c <= extended_a_end && c != multiplication && c != division) ||
           (c >= additional_start && c <= additional_end);
}

bool in_other_script(char32_t c) {
    constexpr char32_t greek_start = 0x370;
    constexpr char32_t latin_additional_start = 0x1E00;
    constexpr char32_t latin_additional_end = 0x1EFF;
    constexpr char32_t punctuation_start = 0x2000;
    constexpr char32_t punctuation_end = 0x206F;
    return c >= greek_start && !(c >= latin_additional_start && c <= latin_additional_end) &&
           !(c >= punctuation_start && c <= punctuation_end) && !is_typed_form(c);
}

}  // namespace host
