// Fuzz target for the compiled patterns the module reads from the user's
// cache: the input is a list of changes to the true compiled form of a
// small fixed pattern file, three bytes each (an offset, low byte first,
// taken modulo the form's size, and the byte to put there); an input of a
// length not a multiple of three also cuts the form at its last offset.
// The checksum is put right after the changes, so that the checks past it
// are reached.
// Whatever passes the checks must hyphenate a few words as the module
// stand-in does (libhyphen's steps) without a fault or a leak the
// sanitizers see, and be freed whole.
#include <hyphen.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "components/module/hyphen_steps.h"
#include "components/module/pattern_cache.h"

namespace {

// a small file with two non-standard patterns (one over a two-byte
// letter), and words that meet them, alone and in a word of parts
const std::string source =
    "UTF-8\nNOHYPHEN -,x\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\n1ba\na1\nb1c\n.ab4\ns1sz/sz=sz,1,3\n"
    "l\u00b79l/=,2,1\n";
constexpr const char* words[] = {"abacab",
                                 "ab-cab",
                                 "abxab",
                                 "cabbacbbbbbbbbbbbbbbbbbbbbaaaaaaaaaa",
                                 "a",
                                 "asszony",
                                 "ssz-ssz",
                                 "col\u00b7la",
                                 "asszony-col\u00b7la",
                                 "ab-sssz",
                                 "ssz-col\u00b7l"};

// At the dictionary's own limits, as hnj_hyphen_hyphenate2 takes them.
void hyphenate(const HyphenDict& dict, const std::string& word) {
    static components::StepReplacements replacements;
    char hyphens[64] = {};
    components::hyphenate_in_steps(dict, word.c_str(), static_cast<int>(word.size()), hyphens, replacements,
                                   0, 0, 0, 0);
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::string genuine = [] {
        std::string bytes = source;
        FILE* in = fmemopen(bytes.data(), bytes.size(), "r");
        HyphenDict* loaded = hnj_hyphen_load_file(in);
        std::fclose(in);
        std::string form = components::compile_patterns(*loaded, source);
        hnj_hyphen_free(loaded);
        return form;
    }();
    std::string compiled = genuine;
    std::size_t at = 0;
    for (std::size_t i = 0; i + 3 <= size; i += 3) {
        at = (data[i] | (std::size_t{data[i + 1]} << 8)) % compiled.size();
        compiled[at] = static_cast<char>(data[i + 2]);
    }
    if (size % 3 != 0) {
        compiled.resize(at);
    }
    components::seal_compiled_patterns(compiled);
    HyphenDict* dict = components::load_compiled_patterns(compiled, source);
    if (dict != nullptr) {
        for (const char* word : words) {
            hyphenate(*dict, word);
        }
        components::free_compiled_patterns(dict);
    }
    return 0;
}
