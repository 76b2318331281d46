// The benchmark's baseline: libhyphen alone, with the same US English
// patterns the hyphenation module uses.
//
//   silbora_baseline once PATTERNS WORD     load the patterns, hyphenate one
//                                           word, print it, exit
//   silbora_baseline loop PATTERNS WORDS N  hyphenate every word of the file
//                                           N times; print nanoseconds per word
//   silbora_baseline limits PATTERNS WORDS N LEFT RIGHT
//                                           the same loop, each word through
//                                           hnj_hyphen_hyphenate3 with these
//                                           limits (the compound ones too), as
//                                           the hyphenation module calls it
#include <hyphen.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int usage_status = 64;
constexpr std::size_t hyphens_slack = 5;  // libhyphen wants word size + 5

// The limits for hnj_hyphen_hyphenate3; none: hnj_hyphen_hyphenate2.
struct Limits {
    bool given = false;
    int left = 0;
    int right = 0;
};

std::string hyphenate(HyphenDict* dict, const std::string& word, const Limits& limits = {}) {
    std::vector<char> hyphens(word.size() + hyphens_slack);
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    if (limits.given) {
        hnj_hyphen_hyphenate3(dict, word.c_str(), static_cast<int>(word.size()), hyphens.data(), nullptr,
                              &rep, &pos, &cut, limits.left, limits.right, limits.left, limits.right);
    } else {
        hnj_hyphen_hyphenate2(dict, word.c_str(), static_cast<int>(word.size()), hyphens.data(), nullptr,
                              &rep, &pos, &cut);
    }
    std::string marked;
    for (std::size_t i = 0; i < word.size(); ++i) {
        marked.push_back(word[i]);
        if ((hyphens[i] & 1) != 0 && i + 1 < word.size()) {
            marked.push_back('-');
        }
    }
    std::free(rep);
    std::free(pos);
    std::free(cut);
    return marked;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: silbora_baseline once PATTERNS WORD | loop PATTERNS WORDS N"
                     " | limits PATTERNS WORDS N LEFT RIGHT\n");
        return usage_status;
    }
    const std::string mode = argv[1];
    HyphenDict* dict = hnj_hyphen_load(argv[2]);
    if (dict == nullptr) {
        std::fprintf(stderr, "silbora_baseline: cannot load %s\n", argv[2]);
        return 1;
    }
    int status = 0;
    if (mode == "once") {
        std::printf("%s\n", hyphenate(dict, argv[3]).c_str());
    } else if ((mode == "loop" && argc >= 5) || (mode == "limits" && argc >= 7)) {
        Limits limits;
        if (mode == "limits") {
            limits = Limits{true, std::atoi(argv[5]), std::atoi(argv[6])};
        }
        std::vector<std::string> words;
        std::ifstream in(argv[3]);
        for (std::string w; std::getline(in, w);) {
            if (!w.empty()) {
                words.push_back(w);
            }
        }
        const long rounds = std::strtol(argv[4], nullptr, 10);
        std::size_t sink = 0;
        const auto start = std::chrono::steady_clock::now();
        for (long r = 0; r < rounds; ++r) {
            for (const std::string& w : words) {
                sink += hyphenate(dict, w, limits).size();
            }
        }
        const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
        const double per_word =
            spent.count() / (static_cast<double>(rounds) * static_cast<double>(words.size()));
        std::printf("%.1f %zu\n", per_word, sink);
    } else {
        std::fprintf(stderr, "silbora_baseline: unknown mode %s\n", mode.c_str());
        status = usage_status;
    }
    hnj_hyphen_free(dict);
    return status;
}
