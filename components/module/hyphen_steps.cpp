// libhyphen's steps for one word (see hyphen_steps.h). Each function is one
// of libhyphen's, in its order and with its quirks kept, since the points
// must be the same: the digit array is shifted after the automaton, a part
// keeps the first level's digit before its last letter, a restored byte is
// the word's own. Where libhyphen would read or write outside its arrays
// (patterns a checked file never holds) a step is left out instead.
#include "components/module/hyphen_steps.h"

#include <cstring>

namespace components {

namespace {

constexpr int frame_size = stepped_slots;
// libhyphen recurses once a level and once a part; deeper is no file's
constexpr int deepest_step = 24;

constexpr char word_edge = '.';
constexpr char no_digit = '0';
constexpr char divided = '=';
constexpr unsigned char ligature_lead = 0xEF;  // U+FB00 to U+FB06 in UTF-8: EF AC 80-86
constexpr unsigned char ligature_second = 0xAC;
constexpr unsigned char continuation_mask = 0xC0;
constexpr unsigned char continuation_bits = 0x80;
constexpr int longest_right_part = 100;  // libhyphen counts at most so many bytes right of a replacement

// A START or COUNT as libhyphen keeps it: a signed char, taken as signed.
int signed_number(int value) { return value; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool continues(char c) { return (static_cast<unsigned char>(c) & continuation_mask) == continuation_bits; }

// hnj_ligature: the characters a ligature (U+FB00 to U+FB06, by its
// last byte) counts beyond one, as libhyphen is built: one for ffi and ffl.
constexpr unsigned char ffi_last = 0x83;
constexpr unsigned char ffl_last = 0x84;
int ligature(unsigned char last) { return last == ffi_last || last == ffl_last ? 1 : 0; }

bool ligature_at(const char* text) {
    return static_cast<unsigned char>(text[0]) == ligature_lead &&
           static_cast<unsigned char>(text[1]) == ligature_second;
}

// hnj_hyphen_strnlen: the characters in the first n bytes of text.
int characters_in(const char* text, int n, int utf8) {
    int count = 0;
    int at = 0;
    while (at < n && text[at] != '\0') {
        ++count;
        if (utf8 != 0 && ligature_at(text + at)) {
            count += ligature(static_cast<unsigned char>(text[at + 2]));
        }
        for (++at; utf8 != 0 && continues(text[at]); ++at) {
        }
    }
    return count;
}

// hnj_hyphen_lhmin: no point closer than lhmin to the word's start, but a
// replacement whose own letters reach far enough.
void left_limit(int utf8, const char* word, char* hyphens, StepReplacements& r, int lhmin) {
    int i = 1;
    if (utf8 != 0 && ligature_at(word)) {
        i += ligature(static_cast<unsigned char>(word[2]));
    }
    for (int j = 0; is_digit(word[j]); ++j) {
        --i;  // a digit does not count
    }
    for (int j = 0; i < lhmin && word[j] != '\0'; ++i) {
        do {
            if (r.rep[j] != nullptr) {
                const char* mark = std::strchr(r.rep[j], divided);
                if (mark != nullptr &&
                    characters_in(word, j - r.pos[j] + 1, utf8) +
                            characters_in(r.rep[j], static_cast<int>(mark - r.rep[j]), utf8) <
                        lhmin) {
                    r.rep[j] = nullptr;
                    hyphens[j] = no_digit;
                }
            } else {
                hyphens[j] = no_digit;
            }
            ++j;
            if (utf8 != 0 && ligature_at(word + j)) {
                i += ligature(static_cast<unsigned char>(word[j + 2]));
            }
        } while (utf8 != 0 && continues(word[j]));
    }
}

// hnj_hyphen_rhmin: the same from the word's end.
void right_limit(int utf8, const char* word, int word_size, char* hyphens, StepReplacements& r, int rhmin) {
    int i = 0;
    for (int j = word_size - 1; j > 0 && is_digit(word[j]); --j) {
        --i;
    }
    for (int j = word_size - 1; i < rhmin && j > 0; --j) {
        if (r.rep[j] != nullptr) {
            const char* mark = std::strchr(r.rep[j], divided);
            const int right_from = j - r.pos[j] + r.cut[j] + 1;
            if (mark != nullptr && right_from >= 0 && right_from <= word_size &&
                characters_in(word + right_from, longest_right_part, utf8) +
                        characters_in(mark + 1, static_cast<int>(std::strlen(mark + 1)), utf8) <
                    rhmin) {
                r.rep[j] = nullptr;
                hyphens[j] = no_digit;
            }
        } else {
            hyphens[j] = no_digit;
        }
        if (utf8 == 0 || !continues(word[j])) {
            ++i;
        }
    }
}

// One frame of hnj_hyphen_hyph_: its own arrays, on the stack.
struct Frame {
    char prep_word[frame_size + 3];
    int match_length[frame_size + 3];
    int match_index[frame_size + 3];
    const char* match_text[frame_size + 3];
};

void clear(StepReplacements& r, int size) {
    for (int i = 0; i < size; ++i) {
        r.rep[i] = nullptr;
        r.pos[i] = 0;
        r.cut[i] = 0;
    }
}

// hnj_hyphen_hyph_: the level's automaton over the word between edges,
// then, where the level has a next one, each part the level cuts the word
// into through this level again, or the whole word through the next.
// index's tables for the level dict, null when it has none.
const StepIndex::Level* indexed_level(const StepIndex* index, const HyphenDict& dict) {
    if (index != nullptr) {
        for (const StepIndex::Level& level : index->levels) {
            if (level.dict == &dict) {
                return &level;
            }
        }
    }
    return nullptr;
}

void hyphenate_level(const HyphenDict& dict, const char* word, int word_size, char* hyphens,
                     StepReplacements& r, int clhmin, int crhmin, int lend, int rend, int depth,
                     const StepIndex* index) {
    if (word_size < 0 || word_size > frame_size || depth > deepest_step) {
        for (int i = 0; i < word_size + 3 && i < frame_size + 3; ++i) {
            hyphens[i] = no_digit;
        }
        return;
    }
    Frame f;
    char* const prep_word = f.prep_word;
    const int prep_word_size = word_size + 3;
    int j = 0;
    prep_word[j++] = word_edge;
    for (int i = 0; i < word_size; ++i) {
        prep_word[j++] = is_digit(word[i]) ? word_edge : word[i];
    }
    prep_word[j++] = word_edge;
    prep_word[j] = '\0';
    for (int i = 0; i < j; ++i) {
        hyphens[i] = no_digit;
    }

    // the automaton: after each character the longest tail read that
    // starts a pattern; only that state's pattern applies
    int replacement_slots = 0;  // libhyphen's isrepl: slots made ready once a replacement matched
    const StepIndex::Level* const indexed = indexed_level(index, dict);
    int state = 0;
    for (int i = 0; i < j; ++i) {
        const char ch = prep_word[i];
        bool found = false;
        while (state != -1) {
            const HyphenState& s = dict.states[state];
            int next = -1;
            const int32_t table = indexed != nullptr ? indexed->table_of_state[state] : StepIndex::no_table;
            if (table != StepIndex::no_table) {
                const uint8_t k = indexed->tables[static_cast<std::size_t>(table) * characters_indexed +
                                                  static_cast<unsigned char>(ch)];
                next = k != StepIndex::no_transition ? s.trans[k].new_state : -1;
            } else {
                for (int k = 0; k < s.num_trans; ++k) {
                    if (s.trans[k].ch == ch) {
                        next = s.trans[k].new_state;
                        break;
                    }
                }
            }
            if (next >= 0) {
                state = next;
                found = true;
                break;
            }
            state = s.fallback_state;
        }
        if (!found) {
            state = 0;  // the character starts nothing: the next one is tried at the root
            continue;
        }
        const HyphenState& s = dict.states[state];
        if (s.match == nullptr) {
            continue;
        }
        const char* match = s.match;
        const int offset = i + 1 - static_cast<int>(std::strlen(match));
        const int replindex = signed_number(s.replindex);
        const int replcut = signed_number(s.replcut);
        const int start_slot = offset + replindex;
        const bool start_held = start_slot >= 0 && start_slot < j;
        if (s.repl != nullptr) {
            for (; replacement_slots < word_size; ++replacement_slots) {
                f.match_text[replacement_slots] = nullptr;
                f.match_index[replacement_slots] = -1;
            }
            if (start_held) {
                f.match_length[start_slot] = replcut;
            }
        }
        for (int k = 0; match[k] != '\0'; ++k) {
            const int at = offset + k;
            if (at < 0 || at >= j || hyphens[at] >= match[k]) {
                continue;
            }
            hyphens[at] = match[k];
            if ((match[k] & 1) != 0) {
                f.match_text[at] = s.repl;
                if (s.repl != nullptr && k >= replindex && k <= replindex + replcut && start_held) {
                    f.match_index[start_slot] = at;
                }
            }
        }
    }

    // the digit before each character becomes the one after the one before
    int i = 0;
    for (; i < j - 3; ++i) {
        hyphens[i] = hyphens[i + 1];
    }
    for (; i < word_size; ++i) {
        hyphens[i] = no_digit;
    }
    hyphens[word_size] = '\0';

    // the replacements, each at the point its digit gave
    for (i = 0; i < word_size; ++i) {
        if (replacement_slots == 0 || f.match_index[i] < 0 || f.match_text[f.match_index[i]] == nullptr) {
            continue;
        }
        const int point = f.match_index[i] - 1;
        if (point >= 0 && point < stepped_slots) {
            r.rep[point] = f.match_text[f.match_index[i]];
            r.pos[point] = f.match_index[i] - i;
            r.cut[point] = f.match_length[i];
        }
        i += (f.match_length[i] > 0 ? f.match_length[i] : 1) - 1;
    }

    if (dict.nextlevel == nullptr) {
        return;
    }
    // the parts this level cuts the word into, each through this level
    // again; a part keeps this level's digits before its last letter and
    // after it, and its replacements there are dropped
    char part_hyphens[frame_size + 3];
    StepReplacements part;
    clear(part, word_size + 2 < stepped_slots ? word_size + 2 : stepped_slots);
    int begin = 0;
    for (i = 0; i < word_size; ++i) {
        if ((hyphens[i] & 1) == 0 && !(begin > 0 && i + 1 == word_size)) {
            continue;
        }
        if (i - begin > 1) {
            int lengthened = 0;
            prep_word[i + 2] = '\0';
            // a replacement at the cut between parts (Schiffahrt) puts its
            // text in the word, the part ending at its '='
            if (r.rep[i] != nullptr) {
                const char* mark = std::strchr(r.rep[i], divided);
                const long text_at = 2L + i - r.pos[i];
                if (text_at >= 0 && text_at < prep_word_size) {
                    const auto at = static_cast<std::size_t>(text_at);
                    std::strncpy(prep_word + at, r.rep[i], static_cast<std::size_t>(prep_word_size) - at - 1);
                }
                prep_word[prep_word_size - 1] = '\0';
                if (mark != nullptr) {
                    lengthened = static_cast<int>(mark - r.rep[i]) - r.pos[i];
                    if (2 + i + lengthened >= 0 && 2 + i + lengthened < prep_word_size) {
                        prep_word[2 + i + lengthened] = '\0';
                    }
                }
            }
            const int part_size = i - begin + 1 + lengthened;
            if (part_size >= 0 && begin + 1 + part_size < prep_word_size) {
                hyphenate_level(dict, prep_word + begin + 1, part_size, part_hyphens, part, clhmin, crhmin,
                                begin > 0 ? 0 : lend, (hyphens[i] & 1) != 0 ? 0 : rend, depth + 1, index);
            } else {
                for (int k = 0; k < frame_size + 3; ++k) {
                    part_hyphens[k] = no_digit;
                }
            }
            for (int k = 0; k < i - begin - 1; ++k) {
                hyphens[begin + k] = part_hyphens[k];
                if (part.rep[k] != nullptr) {
                    r.rep[begin + k] = part.rep[k];
                    r.pos[begin + k] = part.pos[k];
                    r.cut[begin + k] = part.cut[k];
                }
            }
            prep_word[i + 2] = word[i + 1];  // the word's own byte, a digit too
            if (r.rep[i] != nullptr) {
                std::strncpy(prep_word + 1, word, static_cast<std::size_t>(prep_word_size) - 2);
                prep_word[prep_word_size - 1] = '\0';
            }
        }
        begin = i + 1;
        clear(part, word_size + 2 < stepped_slots ? word_size + 2 : stepped_slots);
    }
    // a word this level does not cut: the next level's patterns, the
    // compound limits where it is a part
    if (begin == 0) {
        hyphenate_level(*dict.nextlevel, word, word_size, hyphens, r, clhmin, crhmin, lend, rend, depth + 1,
                        index);
        if (lend == 0) {
            left_limit(dict.utf8, word, hyphens, r, clhmin);
        }
        if (rend == 0) {
            right_limit(dict.utf8, word, word_size, hyphens, r, crhmin);
        }
    }
}

// One slot of hnj_hyphen_norm: the digit and replacement of byte i go to
// character j, START and COUNT counted in characters.
void renumber_slot(const char* word, int word_size, int i, int j, char* hyphens, StepReplacements& r) {
    hyphens[j] = hyphens[i];
    int l = r.pos[i];
    r.pos[j] = 0;
    for (int k = 0; k < l && i - k >= 0; ++k) {
        if (!continues(word[i - k])) {
            ++r.pos[j];
        }
    }
    int k = i - l + 1;
    l = k + r.cut[i];
    r.cut[j] = 0;
    for (; k < l; ++k) {
        if (k >= 0 && k < word_size && !continues(word[k])) {
            ++r.cut[j];
        }
    }
    r.rep[j] = r.rep[i];
    if (j < i) {
        r.rep[i] = nullptr;
        r.pos[i] = 0;
        r.cut[i] = 0;
    }
}

// hnj_hyphen_norm: digits and replacements by UTF-8 character, not byte.
bool by_characters(const char* word, int word_size, char* hyphens, StepReplacements& r) {
    if (continues(word[0])) {
        return false;  // libhyphen: "bad, non UTF-8 input"
    }
    bool continued = false;
    for (int i = 0; i < word_size; ++i) {
        continued |= continues(word[i]);
    }
    if (!continued) {
        // each byte is a character (the usual ASCII word): only a slot that
        // holds a START or a COUNT can change
        for (int i = 0; i < word_size; ++i) {
            if (r.pos[i] != 0 || r.cut[i] != 0) {
                renumber_slot(word, word_size, i, i, hyphens, r);
            }
        }
        hyphens[word_size] = '\0';
        return true;
    }
    int j = -1;
    for (int i = 0; i < word_size; ++i) {
        if (!continues(word[i])) {
            ++j;
        }
        renumber_slot(word, word_size, i, j, hyphens, r);
    }
    hyphens[j + 1] = '\0';
    return true;
}

}  // namespace

void index_steps(const HyphenDict* dict, StepIndex& index, int fewest) {
    index.levels.clear();
    for (const HyphenDict* level = dict; level != nullptr; level = level->nextlevel) {
        StepIndex::Level& l = index.levels.emplace_back();
        l.dict = level;
        l.table_of_state.assign(static_cast<std::size_t>(level->num_states > 0 ? level->num_states : 0),
                                StepIndex::no_table);
        for (int state = 0; state < level->num_states; ++state) {
            const HyphenState& s = level->states[state];
            if (s.num_trans < fewest || s.num_trans >= StepIndex::no_transition) {
                continue;
            }
            const std::size_t at = l.tables.size();
            l.table_of_state[static_cast<std::size_t>(state)] = static_cast<int32_t>(at / characters_indexed);
            l.tables.resize(at + characters_indexed, StepIndex::no_transition);
            // the first transition for a character is the one the walk takes
            for (int k = s.num_trans - 1; k >= 0; --k) {
                l.tables[at + static_cast<unsigned char>(s.trans[k].ch)] = static_cast<uint8_t>(k);
            }
        }
    }
}

bool hyphenate_in_steps(const HyphenDict& dict, const char* word, int word_size, char* hyphens,
                        StepReplacements& replacements, int lhmin, int rhmin, int clhmin, int crhmin,
                        const StepIndex* index) {
    if (word_size < 0 || word_size > longest_stepped_word) {
        return false;
    }
    clear(replacements, word_size + 2);
    lhmin = lhmin > dict.lhmin ? lhmin : dict.lhmin;
    rhmin = rhmin > dict.rhmin ? rhmin : dict.rhmin;
    clhmin = clhmin > dict.clhmin ? clhmin : dict.clhmin;
    crhmin = crhmin > dict.crhmin ? crhmin : dict.crhmin;
    // the top level's own frame may hold a part lengthened past the word
    char digits[frame_size + 5];
    hyphenate_level(dict, word, word_size, digits, replacements, clhmin, crhmin, 1, 1, 0, index);
    left_limit(dict.utf8, word, digits, replacements, lhmin > 0 ? lhmin : 2);
    right_limit(dict.utf8, word, word_size, digits, replacements, rhmin > 0 ? rhmin : 2);
    if (dict.nohyphen != nullptr) {
        const char* no_hyphen = dict.nohyphen;
        for (int n = 0; n <= dict.nohyphenl; ++n) {
            const std::size_t length = std::strlen(no_hyphen);
            for (const char* at = std::strstr(word, no_hyphen); at != nullptr;
                 at = std::strstr(at + 1, no_hyphen)) {
                digits[at - word + static_cast<long>(length) - 1] = '\0';
                if (at - word - 1 >= 0) {
                    digits[at - word - 1] = '\0';
                }
            }
            no_hyphen += length + 1;
        }
    }
    const bool done = dict.utf8 == 0 || by_characters(word, word_size, digits, replacements);
    std::memcpy(hyphens, digits, static_cast<std::size_t>(word_size) + 5);
    return done;
}

}  // namespace components
