// The benchmark's measure of a language's pattern load as the hyphenation
// module makes it on a second start: the file read and checked, its
// compiled form taken from the cache folder ($XDG_CACHE_HOME/silbora),
// else libhyphen's own load (the compiled form then kept); then one word,
// as the baseline silbora_minimal does after its load.
//
//   silbora_pattern_load PATTERNS WORD
//
// Exit status 0, 1 when the patterns cannot be loaded, 64 for a bad command
// line; prints the word with its points, and on standard error how the
// patterns came ("cache" or "libhyphen").
#include <hyphen.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "components/module/pattern_cache.h"
#include "components/module/pattern_file.h"

namespace {

constexpr int usage_status = 64;
constexpr std::size_t hyphens_slack = 5;  // libhyphen wants word size + 5

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: silbora_pattern_load PATTERNS WORD\n");
        return usage_status;
    }
    std::string bytes;
    std::string why;
    if (!components::read_chosen_pattern_file(argv[1], bytes, why)) {
        std::fprintf(stderr, "silbora_pattern_load: %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    const std::string folder = components::pattern_cache_folder();
    HyphenDict* dict = components::cached_patterns(folder, bytes);
    const bool cached = dict != nullptr;
    if (!cached) {
        FILE* in = fmemopen(bytes.data(), bytes.size(), "r");
        dict = in != nullptr ? hnj_hyphen_load_file(in) : nullptr;
        if (in != nullptr) {
            std::fclose(in);
        }
        if (dict == nullptr) {
            std::fprintf(stderr, "silbora_pattern_load: libhyphen cannot load %s\n", argv[1]);
            return 1;
        }
        components::keep_cached_patterns(folder, *dict, bytes);
    }
    std::fprintf(stderr, "%s\n", cached ? "cache" : "libhyphen");
    const std::string word = argv[2];
    std::vector<char> hyphens(word.size() + hyphens_slack);
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    hnj_hyphen_hyphenate2(dict, word.c_str(), static_cast<int>(word.size()), hyphens.data(), nullptr, &rep,
                          &pos, &cut);
    std::string marked;
    for (std::size_t i = 0; i < word.size(); ++i) {
        marked.push_back(word[i]);
        if ((hyphens[i] & 1) != 0 && i + 1 < word.size()) {
            marked.push_back('-');
        }
    }
    std::printf("%s\n", marked.c_str());
    for (std::size_t i = 0; rep != nullptr && i < word.size(); ++i) {
        std::free(rep[i]);
    }
    std::free(rep);
    std::free(pos);
    std::free(cut);
    if (cached) {
        components::free_compiled_patterns(dict);
    } else {
        hnj_hyphen_free(dict);
    }
    return 0;
}
