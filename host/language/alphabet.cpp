// The letters of a language written in the Latin alphabet (see
// host/language.h): a-z and A-Z, and the accented letters its spelling
// uses, from a table by language code. Pattern files often hold only the
// letters their patterns happen to need (the Spanish ones have no k or w,
// the Italian ones no accents), so these are added to the pattern letters.
#include <set>

#include "host/language.h"

namespace host {

namespace {

constexpr char32_t first_two_byte_capital = 0x100;
constexpr char32_t latin_extended_a_end = 0x17F;
constexpr char32_t dotless_i = 0x131;
constexpr char32_t kra = 0x138;
constexpr char32_t n_apostrophe = 0x149;
constexpr char32_t long_s = 0x17F;
constexpr char32_t s_comma = 0x219;
constexpr char32_t t_comma = 0x21B;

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

// The capital of a letter of Latin-1, Latin Extended-A or the Romanian
// comma letters; the letter itself when it has none.
char32_t capital(char32_t c) {
    if (c < first_two_byte_capital) {
        return upper_case(c);
    }
    if (c <= latin_extended_a_end && c != dotless_i && c != kra && c != n_apostrophe && c != long_s) {
        // pairs capital-small, but for two runs that start one later
        const bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        const bool small = shifted ? (c % 2 == 0) : (c % 2 == 1);
        return small ? c - 1 : c;
    }
    if (c == s_comma || c == t_comma) {
        return c - 1;
    }
    return c;
}

}  // namespace

std::u32string latin_alphabet(const std::string& code) {
    std::set<char32_t> letters;
    for (char32_t c = U'a'; c <= U'z'; ++c) {
        letters.insert(c);
        letters.insert(capital(c));
    }
    const std::string folded = folded_language_code(code);
    const std::string primary = folded.substr(0, folded.find('-'));
    for (const Accents& a : accents) {
        if (primary == a.code) {
            for (const char32_t* c = a.letters; *c != 0; ++c) {
                letters.insert(*c);
                letters.insert(capital(*c));
            }
        }
    }
    return std::u32string(letters.begin(), letters.end());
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
