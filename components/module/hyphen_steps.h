// libhyphen's hyphenation of one word, step for step as hnj_hyphen_hyphenate3
// takes it (libhyphen 2.8: each level's automaton, the parts a first level
// cuts a word into, the limits, NOHYPHEN, UTF-8 positions), over the
// dictionary libhyphen loaded, but with the replacements kept as pointers to
// the dictionary's own texts. libhyphen copies every replacement it finds
// and loses the copies it drops: the ones a part finds beside its last
// letter, the ones a later level or match puts in the same place. Here
// nothing is copied, so nothing is lost, and the points and replacements are
// libhyphen's (held to hnj_hyphen_hyphenate3 over the word lists by the
// tests).
#pragma once

#include <hyphen.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace components {

// The longest word (bytes) taken.
inline constexpr int longest_stepped_word = 255;
// Room for a word and a part that a replacement lengthens past it.
inline constexpr int stepped_slots = 2 * (longest_stepped_word + 1);

// libhyphen's rep, pos and cut for one word: at a point, the text that
// stands there (with '=' where the word is divided), how many characters
// before the point it starts, and how many it replaces; rep null where the
// point has none.
struct StepReplacements {
    const char* rep[stepped_slots];
    int pos[stepped_slots];
    int cut[stepped_slots];
};

// For each level, a table by character of the transitions of each state
// that has many (the walk looks through them for every letter it reads):
// the same transition the walk's search finds, without the search.
inline constexpr int characters_indexed = 256;
struct StepIndex {
    static constexpr int32_t no_table = -1;
    static constexpr uint8_t no_transition = 0xFF;  // no state has as many
    static constexpr int fewest_indexed = 6;        // transitions a state needs for a table
    struct Level {
        const HyphenDict* dict = nullptr;
        std::vector<int32_t> table_of_state;  // no_table, or which of tables
        std::vector<uint8_t> tables;          // characters_indexed each: the transition's place
    };
    std::vector<Level> levels;
};

// Makes index for dict and its next levels (dict may be null: none), a
// table for each state of at least fewest transitions. It holds while the
// dictionary does.
void index_steps(const HyphenDict* dict, StepIndex& index, int fewest = StepIndex::fewest_indexed);

// Hyphenates word (word_size bytes, NUL after them) as hnj_hyphen_hyphenate3
// does with these limits: hyphens (word_size + 5 bytes) gets the digit after
// each character (after each UTF-8 character in a UTF-8 dictionary),
// replacements what stands at each point. False where libhyphen reports a
// failure (a UTF-8 word that starts inside a character) or the word is
// longer than longest_stepped_word.
// index, when given, was made for dict or a level above it.
bool hyphenate_in_steps(const HyphenDict& dict, const char* word, int word_size, char* hyphens,
                        StepReplacements& replacements, int lhmin, int rhmin, int clhmin, int crhmin,
                        const StepIndex* index = nullptr);

}  // namespace components
