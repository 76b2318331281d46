// The benchmark of the whole program, side by side with plain libhyphen
// baselines, one section for each aim of the speed work: the cost per word
// through the whole word loop (a batch run of N words against one of a
// single word, and the same words as keys, beside libhyphen's own loop over
// the same words), in instructions (callgrind) and in wall time; the words
// a second on several cores; loading a language's patterns; the DOS
// timings; peak resident memory against a minimal C program on libhyphen,
// and of a batch run of BIG words against one of one word. Then start to
// the first prompt and the bytes the interactive renderer sends. Every
// figure is a ratio to its baseline within the same run, the wall times
// with the commands interleaved round by round; instruction counts do not
// depend on the machine's load and are taken once. Prints one table; not
// a test.
//
//   silbora_bench [--runs N] [--words N] [--big N] [--german-runs N] [--exceptions N]
//                 [--text-words N] [--dos-rounds N] [--web-rounds N] [--dos-only]
//                 (11, 100000, 1000000, 3, 2000000, 1000000, 3, 3; --big,
//                 --german-runs, --exceptions, --text-words, --dos-rounds or
//                 --web-rounds 0 leaves those rows out; --dos-only measures the
//                 DOS rows alone)
//
// The DOS rows (dos_timing.cpp) time sessions of the DOS package in DOSBox
// by the DOS clock, read inside the session, and the web page in headless
// Chromium from navigation; their ratio is the figure over its aim, their
// baseline a figure of the same run: US English beside German, the
// program's own share of a word (no module call) beside the whole word.
//
// --exceptions N: the batch run again with an exception list of N lines
// (words of nine letters, none of them in the batch), for the cost per word
// and the memory the list takes against its file's size.
//
// The runs keep their compiled patterns in a cache folder of the
// benchmark's own, filled by a first start of each language before any
// figure is taken: the pattern rows are a second start's (the module's load
// alone from the cache by silbora_pattern_load, the title, a batch), beside
// a first start that can neither read nor write a cache, all against
// libhyphen's own load of the same file in the same rounds.
//
// The text runs (--text) read a real English text of the machine's own:
// its licences and manual pages, up to the words asked for; libhyphen's
// tight loop runs over the same words, as cut from it.
//
// The interactive figures run the launcher in a pseudo-terminal (80x25 and
// 80x24) and count what it writes after each key, once the output is quiet
// (terminal_bytes.cpp).
#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dos_timing.h"
#include "terminal_bytes.h"

namespace {

constexpr uint8_t key_enter = 13;
constexpr uint8_t key_escape = 27;
constexpr int longest_word = 49;

struct Run {
    double seconds = 0;
    long peak_kib = 0;
    int status = -1;
    double cpu_seconds = 0;  // user and system time, its reaped children's with it
    long peak_pss_kib = 0;   // sampled runs: the most its processes held at once
};

constexpr const char* measure_mode = "--measure";
constexpr const char* sampled_mode = "--measure-sampled";
constexpr auto sample_every = std::chrono::milliseconds(10);

// The proportional set size of pid and of every process below it, now, in
// KiB: a page that processes share counts once over all of them, so the
// sum is the memory they take together.
long tree_pss_kib(pid_t pid) {
    // parent of each process, from /proc/N/stat (the field after the name in parentheses)
    std::vector<std::pair<pid_t, pid_t>> parents;
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc)) {
            char* end = nullptr;
            const long n = std::strtol(entry->d_name, &end, 10);
            if (end == entry->d_name || *end != '\0') {
                continue;
            }
            std::ifstream stat("/proc/" + std::to_string(n) + "/stat");
            std::string line;
            std::getline(stat, line);
            const std::size_t close = line.rfind(')');
            if (close != std::string::npos && close + 4 < line.size()) {
                parents.emplace_back(static_cast<pid_t>(n),
                                     static_cast<pid_t>(std::strtol(line.c_str() + close + 4, nullptr, 10)));
            }
        }
        closedir(proc);
    }
    long total = 0;
    std::vector<pid_t> todo = {pid};
    while (!todo.empty()) {
        const pid_t p = todo.back();
        todo.pop_back();
        std::ifstream rollup("/proc/" + std::to_string(p) + "/smaps_rollup");
        for (std::string line; std::getline(rollup, line);) {
            if (line.rfind("Pss:", 0) == 0) {
                total += std::strtol(line.c_str() + 4, nullptr, 10);
                break;
            }
        }
        for (const auto& [child, parent] : parents) {
            if (parent == p) {
                todo.push_back(child);
            }
        }
    }
    return total;
}

std::string quoted(const std::vector<std::string>& args) {
    std::string command;
    for (const std::string& a : args) {
        command += "'" + a + "' ";
    }
    return command;
}

// Runs argv with standard output and error sent to /dev/null; the wall time,
// the exit status and the peak resident set of the child; sampled: also the
// most its processes held together, looked at every sample_every (which
// takes a core of its own meanwhile: not for timed runs).
Run run_direct(char* const* argv, bool sampled = false) {
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::FILE* null = std::fopen("/dev/null", "w");
        if (null != nullptr) {
            dup2(fileno(null), STDOUT_FILENO);
            dup2(fileno(null), STDERR_FILENO);
        }
        execv(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (sampled && wait4(pid, &status, WNOHANG, &usage) == 0) {
        run.peak_pss_kib = std::max(run.peak_pss_kib, tree_pss_kib(pid));
        std::this_thread::sleep_for(sample_every);
    }
    if (!sampled) {
        wait4(pid, &status, 0, &usage);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peak_kib = usage.ru_maxrss;
    run.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The same through a fresh copy of this program ("--measure ARGV..."): a
// child's peak resident set counts the memory of the process it was forked
// from, and this one holds the word lists, so the child that runs the
// command is forked from a process that holds nothing.
Run run_process(const std::vector<std::string>& args, bool sampled = false) {
    static const std::string self = [] {
        char path[4096] = {};
        const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        return std::string(path, n > 0 ? static_cast<std::size_t>(n) : 0);
    }();
    std::vector<std::string> line = {self, sampled ? sampled_mode : measure_mode};
    line.insert(line.end(), args.begin(), args.end());
    const std::string command = quoted(line);
    Run run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe != nullptr) {
        if (std::fscanf(pipe, "%lf %ld %d %lf %ld", &run.seconds, &run.peak_kib, &run.status,
                        &run.cpu_seconds, &run.peak_pss_kib) != 5) {
            run = Run{};
        }
        pclose(pipe);
    }
    return run;
}

// Wall times and the largest peak over several runs of one command.
struct Series {
    explicit Series(std::vector<std::string> command) : args(std::move(command)) {}
    std::vector<std::string> args;
    std::vector<double> times;
    std::vector<double> cpu_times;
    std::vector<long> peaks_kib;
    long peak_kib = 0;
    int status = -1;

    void add(const Run& r) {
        times.push_back(r.seconds);
        cpu_times.push_back(r.cpu_seconds);
        peaks_kib.push_back(r.peak_kib);
        peak_kib = std::max(peak_kib, r.peak_kib);
        status = r.status;
    }
    // the median peak: one run's peak varies by a few pages
    long median_peak_kib() const {
        std::vector<long> p = peaks_kib;
        std::sort(p.begin(), p.end());
        return p.empty() ? 0 : p[p.size() / 2];
    }
    double median() const { return median_of(times); }
    double median_cpu() const { return median_of(cpu_times); }
    static double median_of(std::vector<double> t) {
        std::sort(t.begin(), t.end());
        return t.empty() ? 0 : t[t.size() / 2];
    }
    double fastest() const { return *std::min_element(times.begin(), times.end()); }
};

// Runs the commands in turn, round after round, so that they share
// whatever the machine is doing at the time.
void measure(const std::vector<Series*>& series, int rounds) {
    for (int i = 0; i < rounds; ++i) {
        for (Series* s : series) {
            s->add(run_process(s->args));
        }
    }
}

// The instructions a command executes, counted by callgrind (0 when
// valgrind is missing or the count cannot be read).
double instructions(const std::vector<std::string>& args) {
    const std::string command =
        "valgrind --tool=callgrind --callgrind-out-file=/dev/null " + quoted(args) + "2>&1 >/dev/null";
    // the command's own process, the first to speak: a process it forks
    // has a count of its own (that of its parent up to the fork with it)
    long first = -1;
    double count = 0;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            if (std::strncmp(line, "==", 2) != 0) {
                continue;
            }
            const long pid = std::strtol(line + 2, nullptr, 10);
            first = first < 0 ? pid : first;
            const char* at = std::strstr(line, "Collected :");
            if (at != nullptr && pid == first) {
                count = std::strtod(at + std::strlen("Collected :"), nullptr);
            }
        }
        pclose(pipe);
    }
    return count;
}

std::string load_average() {
    std::ifstream in("/proc/loadavg");
    double one = 0;
    double five = 0;
    double fifteen = 0;
    in >> one >> five >> fifteen;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %.1f %.1f", one, five, fifteen);
    return text;
}

bool write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

// count words of the list, spread evenly over it and taken round it again
// when it holds fewer: words of plain lower-case letters, or (any_letters)
// every word the field takes whole
std::vector<std::string> pick_words(const std::string& list, std::size_t count, bool any_letters = false) {
    std::vector<std::string> all;
    std::ifstream in(list);
    for (std::string w; std::getline(in, w);) {
        const bool fits = !w.empty() && static_cast<int>(w.size()) <= longest_word;
        const bool plain = std::all_of(w.begin(), w.end(), [any_letters](char c) {
            return any_letters ? (c != ' ' && c != '\t' && c != '\'' && c != '-') : (c >= 'a' && c <= 'z');
        });
        if (fits && plain) {
            all.push_back(w);
        }
    }
    std::vector<std::string> picked;
    if (all.empty()) {
        return picked;
    }
    const double step = std::max(1.0, static_cast<double>(all.size()) / static_cast<double>(count));
    for (std::size_t i = 0; i < count; ++i) {
        picked.push_back(all[static_cast<std::size_t>(static_cast<double>(i) * step) % all.size()]);
    }
    return picked;
}

// The machine's own English text, at least words words (counted as runs
// between white space): /usr/share/common-licenses, then the manual pages
// of /usr/share/man in name order, as their sources hold them.
std::string machine_text(std::size_t words) {
    std::string text;
    std::size_t counted = 0;
    std::FILE* pipe = popen(
        "{ cat /usr/share/common-licenses/* 2>/dev/null; find /usr/share/man -name '*.gz' -type f "
        "2>/dev/null "
        "| LC_ALL=C sort | xargs -r zcat 2>/dev/null; }",
        "r");
    if (pipe == nullptr) {
        return text;
    }
    char buffer[1 << 16];
    bool in_word = false;
    while (counted < words) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe);
        if (got == 0) {
            break;
        }
        std::size_t end = 0;
        for (; end < got && counted < words; ++end) {
            const bool space = buffer[end] == ' ' || buffer[end] == '\n' || buffer[end] == '\t' ||
                               buffer[end] == '\r' || buffer[end] == '\f' || buffer[end] == '\v';
            if (!space && !in_word) {
                ++counted;
            }
            in_word = !space;
        }
        text.append(buffer, end);
    }
    // the rest of the line the last word ends
    while (!text.empty() && text.back() != '\n') {
        const int c = std::fgetc(pipe);
        if (c == EOF) {
            break;
        }
        text.push_back(static_cast<char>(c));
    }
    pclose(pipe);
    return text;
}

// The words of text as libhyphen's loop takes them: every run of ASCII
// letters, in lower case (the patterns' own case), one a line.
std::string text_word_lines(const std::string& text, std::size_t& count) {
    std::string lines;
    count = 0;
    std::string word;
    for (const char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            word.push_back(static_cast<char>(c | 0x20));
        } else if (!word.empty()) {
            if (static_cast<int>(word.size()) <= longest_word) {
                lines += word + "\n";
                ++count;
            }
            word.clear();
        }
    }
    return lines;
}

void row(const char* what, const std::string& silbora, const std::string& baseline, const std::string& ratio,
         const char* aim) {
    std::printf("%-46s %16s %16s %10s  %s\n", what, silbora.c_str(), baseline.c_str(), ratio.c_str(), aim);
}

// A figure with its unit; "-" for one below zero or none at all (a
// difference of two timings that the machine's noise outweighed).
std::string fixed(double v, const char* unit, int decimals = 2) {
    if (!(v >= 0) || std::isinf(v)) {
        return "-";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f %s", decimals, v, unit);
    return text;
}

void terminal_rows(const char* size, const bench::TerminalBytes& t) {
    const std::string what = std::string("terminal bytes (") + size + ")";
    if (!t.ran) {
        row(what.c_str(), "no pty", "", "", "");
        return;
    }
    row(what.c_str(), "", "", "", "");
    row("  first screen", fixed(static_cast<double>(t.first_screen), "B", 0), "", "", "");
    row("  per typed character", fixed(t.per_character, "B", 1), "", "", "<= 3 B");
    row("  most for one character", fixed(static_cast<double>(t.most_for_character), "B", 0), "", "", "");
    row("  per Backspace", fixed(t.per_backspace, "B", 1), "", "", "");
    row("  per Enter", fixed(t.per_enter, "B", 1), "", "", "");
    std::printf("  (exit status %d)\n", t.status);
}

constexpr std::size_t dos_word_count = 300;

// Section 4: each figure over its aim, beside its baseline from the same run.
void dos_rows(const bench::DosTimings& dos, const bench::WebTimings& web) {
    std::printf("4. DOS (the DOS clock, read inside the session; ratio: the figure over its aim)\n");
    const auto ms = [](double v) { return fixed(v, "ms", v < 10 ? 3 : 0); };
    const auto over = [](double v, double aim) { return fixed(v / aim, "x"); };
    if (!dos.missing.empty()) {
        row("  DOSBox sessions", dos.missing, "", "", "");
    } else {
        std::printf("  (%d rounds in one boot, medians; the clock's own reading %.3f ms)\n", dos.rounds,
                    dos.clock);
        row("  RESIDENT patterns=DE.PAT (against USDICT.PAT)", ms(dos.de_resident), ms(dos.us_resident),
            over(dos.de_resident, 500), "<= 500 ms");
        row("  German session to the title (against US)", ms(dos.de_title), ms(dos.us_title),
            over(dos.de_title, 400), "<= 400 ms");
        row("  per word, US English (against no module call)", ms(dos.us_word), ms(dos.us_own_word),
            over(dos.us_word, 0.5), "<= 0.5 ms");
        row("  per word, German (against no module call)", ms(dos.de_word), ms(dos.de_own_word),
            over(dos.de_word, 1), "<= 1 ms");
    }
    if (!web.missing.empty()) {
        row("  web page's title", web.missing, "", "", "");
    } else {
        row("  web page's German title (against US)", ms(web.de_title), ms(web.us_title),
            over(web.de_title, 2500), "<= 2500 ms");
    }
}

bench::DosTimings dos_timings(const std::string& dir, int rounds) {
    if (rounds == 0) {
        bench::DosTimings none;
        none.missing = "--dos-rounds 0: not measured";
        return none;
    }
    const std::vector<std::string> us = pick_words(SILBORA_WORDS, dos_word_count);
    std::vector<std::string> de =
        bench::code_page_437_words(pick_words(SILBORA_GERMAN_WORDS, dos_word_count * 4, true));
    std::vector<std::string> spread;
    for (std::size_t i = 0; i < dos_word_count && !de.empty(); ++i) {
        spread.push_back(de[i * de.size() / dos_word_count]);
    }
    if (us.size() != dos_word_count || spread.size() != dos_word_count) {
        bench::DosTimings none;
        none.missing = "too few words in the lists";
        return none;
    }
    return bench::measure_dos(SILBORA_DOS_PACKAGE_DIR, SILBORA_DOS_TESTING_DIR, dir, us, spread, rounds);
}

bench::WebTimings web_timings(int rounds) {
    if (rounds == 0) {
        bench::WebTimings none;
        none.missing = "--web-rounds 0: not measured";
        return none;
    }
    return bench::measure_web(SILBORA_NODE_BINARY, SILBORA_WEB_TITLE_SCRIPT, SILBORA_NODE_MODULES_DIR,
                              SILBORA_BINARY, rounds);
}

}  // namespace

// the command line, as --help prints it
const char* const usage =
    "usage: silbora_bench [--runs N] [--words N] [--big N] [--german-runs N] [--exceptions N]\n"
    "                     [--text-words N] [--dos-rounds N] [--web-rounds N] [--dos-only]\n"
    "defaults: 11, 100000, 1000000, 3, 2000000, 1000000, 3, 3; --big, --german-runs,\n"
    "--exceptions, --text-words, --dos-rounds or --web-rounds 0 leaves those rows out;\n"
    "--dos-only measures the DOS rows alone. Prints one table of ratios to baselines of\n"
    "the same run.\n";

int main(int argc, char** argv) {
    if (argc > 2 && (std::strcmp(argv[1], measure_mode) == 0 || std::strcmp(argv[1], sampled_mode) == 0)) {
        const Run run = run_direct(argv + 2, std::strcmp(argv[1], sampled_mode) == 0);
        std::printf("%.9f %ld %d %.9f %ld\n", run.seconds, run.peak_kib, run.status, run.cpu_seconds,
                    run.peak_pss_kib);
        return 0;
    }
    int runs = 11;
    int german_runs = 3;
    std::size_t word_count = 100000;
    std::size_t big_count = 1000000;
    std::size_t text_words = 1000000;
    std::size_t exception_count = 2000000;
    int dos_rounds = 3;
    int web_rounds = 3;
    bool dos_only = false;
    // each option with its number; --dos-only alone; --help or anything
    // else: the usage (to standard output when asked for, else an error)
    struct NumberOption {
        const char* name;
        int minimum;
        long* value;
    };
    long runs_value = runs, german_value = german_runs, words_value = static_cast<long>(word_count),
         big_value = static_cast<long>(big_count), text_value = static_cast<long>(text_words),
         exceptions_value = static_cast<long>(exception_count), dos_value = dos_rounds,
         web_value = web_rounds;
    const NumberOption number_options[] = {
        {"--runs", 1, &runs_value},          {"--words", 2, &words_value},
        {"--text-words", 0, &text_value},    {"--big", 0, &big_value},
        {"--german-runs", 0, &german_value}, {"--exceptions", 0, &exceptions_value},
        {"--dos-rounds", 0, &dos_value},     {"--web-rounds", 0, &web_value},
    };
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dos-only") == 0) {
            dos_only = true;
            continue;
        }
        const NumberOption* found = nullptr;
        for (const NumberOption& option : number_options) {
            if (std::strcmp(argv[i], option.name) == 0) {
                found = &option;
            }
        }
        char* end = nullptr;
        const long number = (found != nullptr && i + 1 < argc) ? std::strtol(argv[i + 1], &end, 10) : 0;
        if (found == nullptr || end == nullptr || end == argv[i + 1] || *end != '\0') {
            const bool asked = std::strcmp(argv[i], "--help") == 0;
            if (!asked) {
                std::fprintf(stderr, "silbora_bench: %s: %s\n", argv[i],
                             found == nullptr ? "not an option" : "needs a number");
            }
            std::fprintf(asked ? stdout : stderr, "%s", usage);
            return asked ? 0 : 2;
        }
        *found->value = std::max<long>(found->minimum, number);
        ++i;
    }
    runs = static_cast<int>(runs_value);
    german_runs = static_cast<int>(german_value);
    word_count = static_cast<std::size_t>(words_value);
    big_count = static_cast<std::size_t>(big_value);
    text_words = static_cast<std::size_t>(text_value);
    exception_count = static_cast<std::size_t>(exceptions_value);
    dos_rounds = static_cast<int>(dos_value);
    web_rounds = static_cast<int>(web_value);
    const std::string binary = SILBORA_BINARY;
    const std::string baseline = SILBORA_BASELINE;
    const std::string minimal = SILBORA_MINIMAL;
    const std::string pattern_load = SILBORA_PATTERN_LOAD;
    const std::string patterns = SILBORA_PATTERNS;
    const std::string dir = std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") +
                            "/silbora-bench-" + std::to_string(getpid());
    if (std::system(("mkdir -p '" + dir + "'").c_str()) != 0) {
        std::fprintf(stderr, "silbora_bench: cannot make %s\n", dir.c_str());
        return 1;
    }
    // the compiled patterns in a cache folder of this run's own (gone with
    // the run's folder), filled by a first run of each language below: the
    // figures are a second start's, and the runner's own cache is left alone
    setenv("XDG_CACHE_HOME", (dir + "/cache").c_str(), 1);
    const std::string load_at_start = load_average();
    if (dos_only) {
        const bench::DosTimings dos = dos_timings(dir, dos_rounds);
        const bench::WebTimings web = web_timings(web_rounds);
        std::printf("silbora benchmark, the DOS rows; load average at the start %s, at the end %s\n\n",
                    load_at_start.c_str(), load_average().c_str());
        row("", "silbora", "baseline", "ratio", "aim");
        dos_rows(dos, web);
        std::system(("rm -rf '" + dir + "'").c_str());
        return 0;
    }

    const std::vector<std::string> words = pick_words(SILBORA_WORDS, word_count);
    if (words.size() != word_count) {
        std::fprintf(stderr, "silbora_bench: only %zu words in %s\n", words.size(), SILBORA_WORDS);
        return 1;
    }
    std::string word_keys;
    std::string word_lines;
    for (const std::string& w : words) {
        word_keys += w;
        word_keys.push_back(static_cast<char>(key_enter));
        word_lines += w + "\n";
    }
    word_keys.push_back(static_cast<char>(key_escape));
    const std::string esc_file = dir + "/esc.keys";
    const std::string words_file = dir + "/words.keys";
    const std::string list_file = dir + "/words.txt";
    write_file(esc_file, std::string(1, static_cast<char>(key_escape)));
    write_file(words_file, word_keys);
    write_file(list_file, word_lines);
    const std::string german_patterns = SILBORA_GERMAN_PATTERNS;
    const bool german = german_runs > 0 && access(german_patterns.c_str(), R_OK) == 0 &&
                        access(SILBORA_GERMAN_WORDS, R_OK) == 0;
    // the first start of each language, which fills the cache
    run_process({binary, "--keys", esc_file, "--screen", "/dev/null"});
    if (german) {
        run_process({binary, "--language", "de", "--keys", esc_file, "--screen", "/dev/null"});
    }
    const std::string one_file = dir + "/one.txt";
    write_file(one_file, words.front() + "\n");
    const std::string big_file = dir + "/big.txt";
    {
        std::ofstream big(big_file, std::ios::binary);
        for (std::size_t i = 0; i < big_count; ++i) {
            big << words[i % words.size()] << '\n';
        }
    }

    const std::string text = text_words > 0 ? machine_text(text_words) : std::string();
    std::size_t text_word_count = 0;
    const std::string text_file = dir + "/text.txt";
    const std::string text_list_file = dir + "/text-words.txt";
    const std::string small_text_file = dir + "/small-text.txt";
    const std::string half_text_file = dir + "/half-text.txt";
    write_file(text_file, text);
    write_file(text_list_file, text_word_lines(text, text_word_count));
    write_file(small_text_file, text.substr(0, text.find('\n', text.size() / 100) + 1));
    write_file(half_text_file, text.substr(0, text.find('\n', text.size() / 2) + 1));
    // n in base 26 after a multiplication that is one to one below 26^9:
    // every line a word of its own, "abc-def-ghi"
    const std::string exception_file = dir + "/list.exc";
    std::size_t exception_bytes = 0;
    {
        constexpr uint64_t letters_of_nine = 5429503678976ull;  // 26^9
        constexpr uint64_t spread = 1000003ull;                 // odd, no factor 13
        std::ofstream list(exception_file, std::ios::binary);
        for (std::size_t n = 0; n < exception_count; ++n) {
            uint64_t v = (static_cast<uint64_t>(n) * spread) % letters_of_nine;
            char line[13];
            for (int i = 0, at = 0; i < 9; ++i) {
                line[at++] = static_cast<char>('a' + v % 26);
                v /= 26;
                if (i == 2 || i == 5) {
                    line[at++] = '-';
                }
            }
            line[11] = '\n';
            list.write(line, 12);
            exception_bytes += 12;
        }
    }

    Series esc_run({binary, "--keys", esc_file, "--screen", "/dev/null"});
    Series text_run({binary, "--text", text_file});
    Series text_fresh({binary, "--text", text_file, "--no-cache"});
    Series text_small({binary, "--text", small_text_file});
    Series text_half({binary, "--text", half_text_file});
    Series base_once({baseline, "once", patterns, "hyphenation"});
    Series minimal_once({minimal, patterns, "hyphenation"});
    Series word_run({binary, "--keys", words_file, "--screen", "/dev/null"});
    Series batch_one({binary, "--jobs", "1", "--words", one_file});
    Series batch_run({binary, "--jobs", "1", "--words", list_file});
    // the workbench's --check (the list as expected hyphenations without
    // marks) and --compare (the same patterns on both sides), against the
    // batch run's cost per word
    Series check_one({binary, "--jobs", "1", "--check", one_file});
    Series check_run({binary, "--jobs", "1", "--check", list_file});
    Series compare_one({binary, "--jobs", "1", "--compare", patterns, "--words", one_file});
    Series compare_run({binary, "--jobs", "1", "--compare", patterns, "--words", list_file});
    // libhyphen's own cost per word, in the baseline process: about half a
    // million words a round, measured in every round beside the others
    const std::size_t loop_rounds = std::max<std::size_t>(1, 500000 / words.size());
    const std::vector<std::string> loop_args = {baseline, "loop", patterns, list_file};
    const std::string loop_command = quoted(loop_args) + std::to_string(loop_rounds);
    // for information beside it: libhyphen called as the hyphenation module
    // calls it, through hnj_hyphen_hyphenate3 with the US patterns' own
    // limits, 2 and 3
    const std::string module_loop_command = "'" + baseline + "' limits '" + patterns + "' '" + list_file +
                                            "' " + std::to_string(loop_rounds) + " 2 3";
    const std::string text_loop_command =
        "'" + baseline + "' loop '" + patterns + "' '" + text_list_file + "' 1";
    std::vector<double> base_loop_ns;
    std::vector<double> module_loop_ns;
    std::vector<double> text_loop_ns;
    const auto loop_ns = [](const std::string& command, std::vector<double>& into) {
        double ns = 0;
        if (std::FILE* pipe = popen(command.c_str(), "r")) {
            if (std::fscanf(pipe, "%lf", &ns) == 1) {
                into.push_back(ns);
            }
            pclose(pipe);
        }
    };
    const int text_rounds = std::min(runs, 3);  // each takes seconds
    for (int i = 0; i < runs; ++i) {
        measure({&esc_run, &base_once, &minimal_once, &batch_one, &batch_run, &word_run, &check_one,
                 &check_run, &compare_one, &compare_run},
                1);
        loop_ns(loop_command, base_loop_ns);
        loop_ns(module_loop_command, module_loop_ns);
        if (text_words > 0 && i < text_rounds) {
            measure({&text_run, &text_half, &text_small}, 1);
            loop_ns(text_loop_command, text_loop_ns);
        }
        if (text_words > 0 && i == 0) {
            measure({&text_fresh}, 1);
        }
    }
    const auto median_of = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() / 2];
    };
    const double base_per_word_ns = median_of(base_loop_ns);
    const double module_per_word_ns = median_of(module_loop_ns);
    // on the BIG words where there are, so that the words outweigh the
    // time the list takes to read; beside the same words without the list
    const bool on_big = big_count > 0;
    const std::string& exception_words = on_big ? big_file : list_file;
    const double exception_words_n = static_cast<double>(on_big ? big_count : words.size());
    Series exceptions_one({binary, "--jobs", "1", "--exceptions", exception_file, "--words", one_file});
    Series exceptions_run(
        {binary, "--jobs", "1", "--exceptions", exception_file, "--words", exception_words});
    Series plain_one({binary, "--jobs", "1", "--words", one_file});
    Series plain_run({binary, "--jobs", "1", "--words", exception_words});
    if (exception_count > 0) {
        measure({&exceptions_one, &exceptions_run, &plain_one, &plain_run}, std::max(1, runs / 2));
    }
    Series batch_one_again({binary, "--jobs", "1", "--words", one_file});
    if (big_count > 0) {
        measure({&batch_one_again}, 1);
    }
    Series batch_big({binary, "--jobs", "1", "--words", big_file});
    // --jobs: the BIG words at 1, 2, 4 and 8 jobs, interleaved, with
    // libhyphen's own loop over the same words measured just before and
    // just after them in every round (its words a second on one thread are
    // the baseline); and, for what the machine's cores give at that time
    // to programs that share nothing, eight copies of that loop at once,
    // each over an eighth of the words
    Series jobs_2({binary, "--jobs", "2", "--words", big_file});
    Series jobs_4({binary, "--jobs", "4", "--words", big_file});
    Series jobs_8({binary, "--jobs", "8", "--words", big_file});
    constexpr std::size_t copies = 8;
    std::string copies_command;
    for (std::size_t part = 0; big_count > 0 && part < copies; ++part) {
        const std::string part_file = dir + "/big-" + std::to_string(part) + ".txt";
        std::ofstream out(part_file, std::ios::binary);
        for (std::size_t i = part * big_count / copies; i < (part + 1) * big_count / copies; ++i) {
            out << words[i % words.size()] << '\n';
        }
        copies_command += quoted({baseline, "loop", patterns, part_file}) + "1 >/dev/null & ";
    }
    Series loop_copies({"/bin/sh", "-c", copies_command + "wait"});
    std::vector<double> big_loop_ns;
    const std::string big_loop_command = "'" + baseline + "' loop '" + patterns + "' '" + big_file + "' 1";
    const int jobs_rounds = std::max(3, runs / 2);
    const std::string load_before_jobs = load_average();
    for (int i = 0; big_count > 0 && i < jobs_rounds; ++i) {
        loop_ns(big_loop_command, big_loop_ns);
        measure({&jobs_8, &jobs_4, &jobs_2, &batch_big, &loop_copies}, 1);
        loop_ns(big_loop_command, big_loop_ns);
    }
    const std::string load_after_jobs = load_average();
    // the memory all the processes of --jobs 8 take together, against 8
    // one-job runs', sampled in runs of their own (sampling takes a core)
    Run jobs_8_memory;
    Run one_job_memory;
    if (big_count > 0) {
        jobs_8_memory = run_process(jobs_8.args, true);
        one_job_memory = run_process(batch_big.args, true);
    }

    // German: start to the title and out, and a batch of words, against
    // libhyphen's own load of the same patterns and its loop over the words
    Series german_esc({binary, "--language", "de", "--keys", esc_file, "--screen", "/dev/null"});
    Series german_load({minimal, german_patterns, "Silbentrennung"});
    // the module's load alone from the cache, and a first start (no cache
    // can be read or written under /proc)
    Series german_cached_load({pattern_load, german_patterns, "Silbentrennung"});
    Series german_first_esc({"/usr/bin/env", "XDG_CACHE_HOME=/proc/silbora-bench-no-cache", binary,
                             "--language", "de", "--keys", esc_file, "--screen", "/dev/null"});
    Series german_batch({binary, "--jobs", "1", "--language", "de", "--words", dir + "/german.txt"});
    // Hungarian's patterns (non-standard ones among them) from the cache,
    // against libhyphen's own load of them
    const std::string hungarian_patterns = SILBORA_HUNGARIAN_PATTERNS;
    const bool hungarian = german_runs > 0 && access(hungarian_patterns.c_str(), R_OK) == 0;
    Series hungarian_load({minimal, hungarian_patterns, "asszony"});
    Series hungarian_cached_load({pattern_load, hungarian_patterns, "asszony"});
    if (hungarian) {
        run_process(hungarian_cached_load.args);  // the first start, which fills the cache
        measure({&hungarian_load, &hungarian_cached_load}, german_runs);
    }
    std::vector<double> german_loop_ns;
    std::size_t german_count = 0;
    if (german) {
        const std::vector<std::string> german_words = pick_words(SILBORA_GERMAN_WORDS, word_count, true);
        german_count = german_words.size();
        std::string lines;
        for (const std::string& w : german_words) {
            lines += w + "\n";
        }
        write_file(dir + "/german.txt", lines);
        const std::string german_loop_command =
            quoted({baseline, "loop", german_patterns, dir + "/german.txt"}) + "1";
        for (int i = 0; i < german_runs; ++i) {
            measure({&german_esc, &german_load, &german_cached_load, &german_first_esc, &german_batch}, 1);
            loop_ns(german_loop_command, german_loop_ns);
        }
    }

    // the DOS sessions and the web page, after the host's rows
    const bench::DosTimings dos = dos_timings(dir, dos_rounds);
    const bench::WebTimings web = web_timings(web_rounds);

    // instructions: deterministic, so once each
    const double ir_batch_one = instructions({binary, "--jobs", "1", "--words", one_file});
    const double ir_batch = instructions({binary, "--jobs", "1", "--words", list_file});
    const double ir_esc = instructions({binary, "--keys", esc_file, "--screen", "/dev/null"});
    const double ir_keys = instructions({binary, "--keys", words_file, "--screen", "/dev/null"});
    std::vector<std::string> loop_none = loop_args;
    loop_none.emplace_back("0");
    std::vector<std::string> loop_once = loop_args;
    loop_once.emplace_back("1");
    const double ir_loop_none = instructions(loop_none);
    const double ir_loop_once = instructions(loop_once);
    // the coordinating process of --jobs 8 (its jobs are counted apart)
    const double ir_coordinator_one =
        big_count > 0 ? instructions({binary, "--jobs", "8", "--words", one_file}) : 0;
    const double ir_coordinator =
        big_count > 0 ? instructions({binary, "--jobs", "8", "--words", list_file}) : 0;

    const double words_n = static_cast<double>(words.size());
    const double keys_per_word_ns = (word_run.median() - esc_run.median()) * 1e9 / words_n;
    const double keys_per_word_fastest_ns = (word_run.fastest() - esc_run.fastest()) * 1e9 / words_n;
    const double batch_per_word_ns = (batch_run.median() - batch_one.median()) * 1e9 / (words_n - 1);
    const double batch_per_word_fastest_ns =
        (batch_run.fastest() - batch_one.fastest()) * 1e9 / (words_n - 1);
    const double check_per_word_ns = (check_run.median() - check_one.median()) * 1e9 / (words_n - 1);
    const double compare_per_word_ns = (compare_run.median() - compare_one.median()) * 1e9 / (words_n - 1);
    const bool counted = ir_batch > 0 && ir_loop_once > 0;
    const double ir_batch_per_word = (ir_batch - ir_batch_one) / (words_n - 1);
    const double ir_keys_per_word = (ir_keys - ir_esc) / words_n;
    const double ir_loop_per_word = (ir_loop_once - ir_loop_none) / words_n;
    const bench::TerminalBytes tty = bench::measure_terminal_bytes(binary, "xterm", 25, 80);
    const bench::TerminalBytes short_tty = bench::measure_terminal_bytes(binary, "xterm", 24, 80);
    // tmux's description has no bce: a clear does not paint the PC's black, so every cell is drawn
    const bench::TerminalBytes tmux_tty = bench::measure_terminal_bytes(binary, "tmux-256color", 25, 80);

    std::printf("silbora benchmark: %d rounds interleaved, median (fastest); %zu words from %s\n", runs,
                words.size(), SILBORA_WORDS);
    std::printf("load average at the start %s, at the end %s, on %ld cores\n\n", load_at_start.c_str(),
                load_average().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
    row("", "silbora", "baseline", "ratio", "aim");
    const auto ratio = [](double a, double b) { return b > 0 ? fixed(a / b, "x") : std::string("-"); };
    const auto mib = [](long kib) { return fixed(static_cast<double>(kib) / 1024, "MiB"); };
    const auto count = [](double v) { return fixed(v, "Ir", 0); };

    std::printf("1. per word through the whole program (baseline: libhyphen's own loop)\n");
    if (counted) {
        row("  instructions, batch (--words)", count(ir_batch_per_word), count(ir_loop_per_word),
            ratio(ir_batch_per_word, ir_loop_per_word), "<= 2.2x");
    } else {
        row("  instructions, batch (--words)", "no callgrind", "", "", "<= 2.2x");
    }
    row("  wall time, batch (--words)", fixed(batch_per_word_ns / 1e3, "us"),
        fixed(base_per_word_ns / 1e3, "us"), ratio(batch_per_word_ns, base_per_word_ns), "<= 2.2x");
    row("    fastest runs", fixed(batch_per_word_fastest_ns / 1e3, "us"), "",
        ratio(batch_per_word_fastest_ns, base_per_word_ns), "");
    row("    against hyphenate3 with limits 2/3", fixed(batch_per_word_ns / 1e3, "us"),
        fixed(module_per_word_ns / 1e3, "us"), ratio(batch_per_word_ns, module_per_word_ns), "(information)");
    row("  --check, wall time against batch", fixed(check_per_word_ns / 1e3, "us"),
        fixed(batch_per_word_ns / 1e3, "us"), ratio(check_per_word_ns, batch_per_word_ns), "<= 1x batch");
    row("  --compare (two sets), wall time against batch", fixed(compare_per_word_ns / 1e3, "us"),
        fixed(batch_per_word_ns / 1e3, "us"), ratio(compare_per_word_ns, batch_per_word_ns), "<= 1x batch");
    if (counted) {
        row("  instructions, keys (--keys) against batch", count(ir_keys_per_word), count(ir_batch_per_word),
            ratio(ir_keys_per_word, ir_batch_per_word), "<= 1.1x");
    }
    row("  wall time, keys (--keys) against batch", fixed(keys_per_word_ns / 1e3, "us"),
        fixed(batch_per_word_ns / 1e3, "us"), ratio(keys_per_word_ns, batch_per_word_ns), "<= 1.1x");
    row("    fastest runs", fixed(keys_per_word_fastest_ns / 1e3, "us"),
        fixed(batch_per_word_fastest_ns / 1e3, "us"),
        ratio(keys_per_word_fastest_ns, batch_per_word_fastest_ns), "");

    if (text_words == 0) {
        row("--text", "--text-words 0: not measured", "", "", "");
    } else {
        const double base_text_ns = median_of(text_loop_ns);
        const double n = static_cast<double>(text_word_count);
        const double text_ns = (text_run.median() - esc_run.median()) * 1e9 / n;
        const double fresh_ns = (text_fresh.median() - esc_run.median()) * 1e9 / n;
        const std::string what = "--text, " + std::to_string(text_word_count) + " words of man pages";
        row(what.c_str(), "", "", "", "");
        row("  words a second", fixed(1e9 / text_ns / 1e6, "M/s"), fixed(1e9 / base_text_ns / 1e6, "M/s"),
            ratio(base_text_ns, text_ns), ">= 1x libhyphen");
        row("  cost per word", fixed(text_ns / 1e3, "us", 3), fixed(base_text_ns / 1e3, "us", 3),
            ratio(text_ns, base_text_ns), "");
        row("  every word afresh (--no-cache)", fixed(fresh_ns / 1e3, "us", 3),
            fixed(base_text_ns / 1e3, "us", 3), ratio(fresh_ns, base_text_ns), "(information)");
        // the points kept are bounded: past that bound memory does not grow
        row("  peak memory, whole text", mib(text_run.peak_kib), mib(text_half.peak_kib),
            ratio(static_cast<double>(text_run.peak_kib), static_cast<double>(text_half.peak_kib)),
            "<= 1.1x of half of it");
        row("  against 1% of it", mib(text_run.peak_kib), mib(text_small.peak_kib),
            ratio(static_cast<double>(text_run.peak_kib), static_cast<double>(text_small.peak_kib)),
            "(information: the points kept)");
    }
    if (exception_count > 0) {
        const double per_word_ns =
            (exceptions_run.median() - exceptions_one.median()) * 1e9 / (exception_words_n - 1);
        const double none_per_word_ns =
            (plain_run.median() - plain_one.median()) * 1e9 / (exception_words_n - 1);
        const std::string what = "  cost per word, " + std::to_string(exception_count) + "-line exceptions";
        row(what.c_str(), fixed(per_word_ns / 1e3, "us"), fixed(none_per_word_ns / 1e3, "us"),
            ratio(per_word_ns, none_per_word_ns), "<= 2x of none");
        row("    its memory beyond the batch's", mib(exceptions_one.peak_kib - plain_one.peak_kib),
            mib(static_cast<long>(exception_bytes / 1024)),
            ratio(static_cast<double>(exceptions_one.peak_kib - plain_one.peak_kib),
                  static_cast<double>(exception_bytes) / 1024),
            "<= 3x the file");
        row("    reading the list", fixed((exceptions_one.median() - plain_one.median()) * 1e3, "ms"), "", "",
            "(information)");
    }

    std::printf("2. several cores (baseline: libhyphen's single-thread words a second)\n");
    if (big_count > 0) {
        const double big_n = static_cast<double>(big_count);
        const double loop_words_a_second = 1e9 / median_of(big_loop_ns);
        std::printf("  (%d rounds interleaved, medians; load average before %s, after %s)\n", jobs_rounds,
                    load_before_jobs.c_str(), load_after_jobs.c_str());
        row("  words a second, BIG words", "", fixed(loop_words_a_second, "w/s", 0), "",
            "baseline: libhyphen's loop, one thread");
        const std::pair<const char*, Series*> by_jobs[] = {{"    --jobs 1", &batch_big},
                                                           {"    --jobs 2", &jobs_2},
                                                           {"    --jobs 4", &jobs_4},
                                                           {"    --jobs 8", &jobs_8}};
        for (const auto& [what, series] : by_jobs) {
            const double words_a_second = big_n / series->median();
            row(what, fixed(words_a_second, "w/s", 0), fixed(loop_words_a_second, "w/s", 0),
                ratio(words_a_second, loop_words_a_second), series == &jobs_8 ? ">= 3x" : "");
            // a loaded machine shows here: the run's processor time, and
            // the cores it had (that time over its wall time)
            const std::string had = fixed(series->median_cpu(), "s") + ", " +
                                    fixed(series->median_cpu() / series->median(), "cores", 1);
            row("      processor time, cores it had", had, "", "", "");
        }
        if (counted) {
            // what no load changes: the most eight jobs can give, eight
            // jobs' words in the time of one against libhyphen's words on
            // one core, and the share of the coordinating process
            row("    8 jobs at most (instructions a word)", count(ir_batch_per_word), count(ir_loop_per_word),
                ratio(8 * ir_loop_per_word, ir_batch_per_word),
                "(information: 8 x the second over the first)");
            const double coordinating = (ir_coordinator - ir_coordinator_one) / (words_n - 1);
            row("    coordinating process, a word of --jobs 8", count(coordinating), count(ir_batch_per_word),
                fixed(coordinating / ir_batch_per_word, "x", 3), "(information: against a job's word)");
        }
        const double copies_words_a_second = big_n / loop_copies.median();
        row("    libhyphen's loop, 8 copies at once", fixed(copies_words_a_second, "w/s", 0),
            fixed(loop_words_a_second, "w/s", 0), ratio(copies_words_a_second, loop_words_a_second),
            "(information: 8x on 8 free cores)");
        // all the run's processes together (proportional set size: a
        // shared page counted once), against eight one-job runs
        row("    peak memory, --jobs 8 against 8 one-job runs", mib(jobs_8_memory.peak_pss_kib),
            mib(8 * one_job_memory.peak_pss_kib),
            ratio(static_cast<double>(jobs_8_memory.peak_pss_kib),
                  static_cast<double>(8 * one_job_memory.peak_pss_kib)),
            "<= 1x");
        // the largest process of the run (the coordinating one, or a job's
        // with the pages it shares with the others) against a one-job run
        row("    peak memory of a process, --jobs 8", mib(jobs_8.peak_kib), mib(batch_big.peak_kib),
            ratio(static_cast<double>(jobs_8.peak_kib), static_cast<double>(batch_big.peak_kib)),
            "(information: one process, shared pages in each)");
    } else {
        row("  --jobs", "--big 0: not measured", "", "", "");
    }

    std::printf("3. pattern loading (baseline: libhyphen's own load, its loop)\n");
    if (german) {
        row("  German patterns' load, second start (cache)", fixed(german_cached_load.median(), "s"),
            fixed(german_load.median(), "s"), ratio(german_cached_load.median(), german_load.median()),
            "<= 0.15 s");
        row("  --language de, first start (no cache)", fixed(german_first_esc.median(), "s"),
            fixed(german_load.median(), "s"), ratio(german_first_esc.median(), german_load.median()),
            "(information)");
        row("  --language de, start to the title and out", fixed(german_esc.median(), "s"),
            fixed(german_load.median(), "s"), ratio(german_esc.median(), german_load.median()),
            "title <= 0.2 s");
        const double german_ns = median_of(german_loop_ns);
        const std::string what = "  --language de, " + std::to_string(german_count) + " words";
        row(what.c_str(), fixed(german_batch.median(), "s"),
            fixed(german_load.median() + german_ns * static_cast<double>(german_count) / 1e9, "s"),
            ratio(german_batch.median(),
                  german_load.median() + german_ns * static_cast<double>(german_count) / 1e9),
            "<= 1.5 s");
    } else {
        row("  --language de", "no German patterns or words, or --german-runs 0", "", "", "");
    }
    if (hungarian) {
        row("  Hungarian patterns' load, second start (cache)", fixed(hungarian_cached_load.median(), "s"),
            fixed(hungarian_load.median(), "s"),
            ratio(hungarian_cached_load.median(), hungarian_load.median()), "<= 0.15 s");
    } else {
        row("  Hungarian patterns' load", "no Hungarian patterns, or --german-runs 0", "", "", "");
    }

    dos_rows(dos, web);

    std::printf("5. peak resident memory (baseline: a minimal C program on libhyphen)\n");
    row("  one-word batch (--words)", mib(batch_one.median_peak_kib()), mib(minimal_once.median_peak_kib()),
        ratio(static_cast<double>(batch_one.median_peak_kib()),
              static_cast<double>(minimal_once.median_peak_kib())),
        "<= 1.25x");
    if (big_count > 0) {
        const std::string what = "  " + std::to_string(big_count) + "-word batch against one word";
        row(what.c_str(), mib(batch_big.peak_kib), mib(batch_one_again.peak_kib),
            ratio(static_cast<double>(batch_big.peak_kib), static_cast<double>(batch_one_again.peak_kib)),
            "<= 1.1x");
        row("    its cost per word",
            fixed((batch_big.median() - batch_one_again.median()) * 1e6 / static_cast<double>(big_count),
                  "us"),
            "", "", "");
    }
    row("  Esc run (--keys)", mib(esc_run.median_peak_kib()), mib(minimal_once.median_peak_kib()),
        ratio(static_cast<double>(esc_run.median_peak_kib()),
              static_cast<double>(minimal_once.median_peak_kib())),
        "");
    row("  keys word run (--keys)", mib(word_run.median_peak_kib()), mib(esc_run.median_peak_kib()),
        ratio(static_cast<double>(word_run.median_peak_kib()),
              static_cast<double>(esc_run.median_peak_kib())),
        "");

    std::printf("start (baseline: libhyphen's load, one word and out, in C++)\n");
    row("  start to first prompt and out (Esc)", fixed(esc_run.median() * 1e3, "ms"),
        fixed(base_once.median() * 1e3, "ms"), ratio(esc_run.median(), base_once.median()), "<= 1.05x");
    row("    fastest runs", fixed(esc_run.fastest() * 1e3, "ms"), fixed(base_once.fastest() * 1e3, "ms"),
        ratio(esc_run.fastest(), base_once.fastest()), "");
    row("  batch of one word (--words)", fixed(batch_one.median() * 1e3, "ms"),
        fixed(base_once.median() * 1e3, "ms"), ratio(batch_one.median(), base_once.median()), "");
    terminal_rows("xterm 80x25", tty);
    terminal_rows("xterm 80x24", short_tty);
    terminal_rows("tmux-256color 80x25", tmux_tty);
    std::printf(
        "\nexit statuses: Esc run %d, keys word run %d, batches %d %d %d, jobs %d %d %d, texts %d %d %d, "
        "baselines %d %d\n",
        esc_run.status, word_run.status, batch_one.status, batch_run.status, batch_big.status, jobs_2.status,
        jobs_4.status, jobs_8.status, text_run.status, text_fresh.status, text_small.status, base_once.status,
        minimal_once.status);
    if (german) {
        std::printf("German: Esc run %d, first start %d, batch %d, libhyphen load %d, cached load %d\n",
                    german_esc.status, german_first_esc.status, german_batch.status, german_load.status,
                    german_cached_load.status);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}
