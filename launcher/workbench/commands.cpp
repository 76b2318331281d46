// The workbench's commands (see commands.h). Words and expected lines are
// read a chunk at a time, so memory stays the same however long the list;
// results go to standard output through OutputFile (a lost byte is status
// 74), warnings and the reasons for a refusal to standard error.
#include "launcher/workbench/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "launcher/batch/results.h"
#include "launcher/run_files.h"
#include "launcher/shared/complain.h"
#include "launcher/shared/exit_status.h"
#include "launcher/workbench/explain.h"
#include "launcher/workbench/why_output.h"

namespace launcher::workbench {

namespace {

constexpr const char* standard_stream = "-";
constexpr std::size_t read_chunk = 1 << 14;
constexpr std::size_t longest_line = 4096;  // an expected line or a word is cut past this
constexpr char comment_mark = '#';
constexpr int differ_status = 1;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Words from the command line, then from a list read a chunk at a time:
// separated by white space, or (by_line) one line each.
struct Source {
    std::vector<std::string> arguments;
    std::size_t next_argument = 0;
    int fd = -1;
    bool owns = false;
    std::string name;
    std::string chunk;
    std::size_t at = 0;
    int read_error = 0;
    std::size_t line = 0;  // of the last line taken

    ~Source() {
        if (owns && fd >= 0) {
            ::close(fd);
        }
    }

    // A file the user named: opened without waiting, and only a regular
    // file (or standard input, when asked for).
    bool open(const std::string& file, std::string& error) {
        if (file.empty()) {
            return true;
        }
        if (file == standard_stream) {
            name = "standard input";
            fd = STDIN_FILENO;
            return true;
        }
        name = file;
        fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            error = file + ": " + std::strerror(errno);
            return false;
        }
        owns = true;
        if (!S_ISREG(st.st_mode)) {
            error = file + ": not a regular file";
            return false;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return true;
    }

    bool refill() {
        if (fd < 0) {
            return false;
        }
        chunk.resize(read_chunk);
        for (;;) {
            const ssize_t got = ::read(fd, chunk.data(), chunk.size());
            if (got > 0) {
                chunk.resize(static_cast<std::size_t>(got));
                at = 0;
                return true;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                read_error = errno;
            }
            chunk.clear();
            at = 0;
            if (owns) {
                ::close(fd);
            }
            fd = -1;
            return false;
        }
    }

    bool next_word(std::string& word) {
        if (next_argument < arguments.size()) {
            word = arguments[next_argument++];
            return true;
        }
        word.clear();
        for (;;) {
            if (at >= chunk.size() && !refill()) {
                return !word.empty();
            }
            while (at < chunk.size() && word.empty() && is_space(chunk[at])) {
                ++at;
            }
            while (at < chunk.size() && !is_space(chunk[at])) {
                if (word.size() < longest_line) {
                    word.push_back(chunk[at]);
                }
                ++at;
            }
            if (at < chunk.size() && !word.empty()) {
                ++at;
                return true;
            }
        }
    }

    bool next_line(std::string& text) {
        text.clear();
        bool any = false;
        for (;;) {
            if (at >= chunk.size() && !refill()) {
                if (any) {
                    ++line;
                }
                return any;
            }
            any = true;
            while (at < chunk.size() && chunk[at] != '\n') {
                if (text.size() < longest_line) {
                    text.push_back(chunk[at]);
                }
                ++at;
            }
            if (at < chunk.size()) {
                ++at;
                ++line;
                return true;
            }
        }
    }
};

std::string positions(const std::vector<int>& list) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        out += (i == 0 ? "" : ",") + std::to_string(list[i]);
    }
    return out;
}

std::string json_positions(const std::vector<int>& list) { return "[" + positions(list) + "]"; }

std::vector<int> marked_positions(const std::vector<bool>& points) {
    std::vector<int> out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i]) {
            out.push_back(static_cast<int>(i + 1));
        }
    }
    return out;
}

// The end of a command: its output closed, the status it leaves.
int finish(OutputFile& out, const Source& source, int status) {
    if (!out.close()) {
        complain("cannot write the results: " + out.error());
        return status::output_lost;
    }
    if (source.read_error != 0) {
        complain("cannot read " + source.name + ": " + std::strerror(source.read_error));
        return status::no_input;
    }
    return status;
}

void warn_dropped(const std::string& word, const std::string& dropped) {
    if (!dropped.empty()) {
        complain(word + ": changed on input: the field does not take \"" + dropped + "\"");
    }
}

int run_why(const Options& o, Workbench& bench, Source& source, OutputFile& out) {
    const bool json = o.format == "json";
    bool first = true;
    for (std::string word; source.next_word(word);) {
        const Explanation e = explain(bench, word);
        warn_dropped(word, e.dropped);
        if (json) {
            out.write(why_json(bench, e));
            out.write("\n");
            continue;
        }
        if (!first) {
            out.write("\n");
        }
        first = false;
        for (const std::string& line : why_lines(bench, e)) {
            out.write(line);
            out.write("\n");
        }
    }
    return 0;
}

// One expected line: the word, and the points its marks stand for; false
// with why for a line that is not one word with marks between letters.
bool read_expected(const std::string& line, std::string& word, std::vector<int>& expected, std::string& why) {
    std::string text = line.substr(0, line.find(comment_mark));
    while (!text.empty() && is_space(text.back())) {
        text.pop_back();
    }
    std::size_t start = 0;
    while (start < text.size() && is_space(text[start])) {
        ++start;
    }
    text = text.substr(start);
    word.clear();
    expected.clear();
    if (text.empty()) {
        return true;
    }
    int characters = 0;
    bool mark_before = false;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (is_space(c)) {
            why = "more than one word";
            return false;
        }
        if (c == '-' || c == '=') {
            if (characters == 0 || mark_before) {
                why = characters == 0 ? "a mark before the first letter" : "two marks in a row";
                return false;
            }
            expected.push_back(characters);
            mark_before = true;
            ++at;
            continue;
        }
        char32_t character = 0;
        const std::size_t length = host::decode_utf8(text, at, character);
        word += text.substr(at, length == 0 ? 1 : length);
        at += length == 0 ? 1 : length;
        ++characters;
        mark_before = false;
    }
    if (mark_before) {
        why = "a mark after the last letter";
        return false;
    }
    return true;
}

std::string form(const std::string& word, const std::vector<int>& points) {
    std::string out;
    int characters = 0;
    std::size_t next = 0;
    for (std::size_t at = 0; at < word.size();) {
        char32_t c = 0;
        const std::size_t length = host::decode_utf8(word, at, c);
        out += word.substr(at, length == 0 ? 1 : length);
        at += length == 0 ? 1 : length;
        ++characters;
        if (next < points.size() && points[next] == characters) {
            out += '-';
            ++next;
        }
    }
    return out;
}

int run_check(const Options& o, Workbench& bench, Source& source, OutputFile& out) {
    const bool json = o.format == "json";
    std::size_t words = 0;
    std::size_t agreeing = 0;
    std::size_t missing_points = 0;
    std::size_t extra_points = 0;
    std::size_t skipped = 0;
    std::string word;
    std::vector<int> expected;
    for (std::string line; source.next_line(line);) {
        std::string why;
        if (!read_expected(line, word, expected, why)) {
            complain(source.name + ":" + std::to_string(source.line) + ": " + why + ", line skipped");
            ++skipped;
            continue;
        }
        if (word.empty()) {
            continue;
        }
        ++words;
        const Outcome found = outcome(bench, word);
        warn_dropped(word, found.dropped);
        const std::vector<int> usable = marked_positions(found.usable);
        std::vector<int> missing;
        std::vector<int> extra;
        for (int p : expected) {
            if (std::find(usable.begin(), usable.end(), p) == usable.end()) {
                missing.push_back(p);
            }
        }
        for (int p : usable) {
            if (std::find(expected.begin(), expected.end(), p) == expected.end()) {
                extra.push_back(p);
            }
        }
        if (missing.empty() && extra.empty()) {
            ++agreeing;
            continue;
        }
        missing_points += missing.size();
        extra_points += extra.size();
        const std::string expected_form = form(word, expected);
        const std::string found_form = form(word, usable);
        if (json) {
            out.write("{\"line\":" + std::to_string(source.line) + ",\"word\":" + json_string(word) +
                      ",\"expected\":" + json_string(expected_form) +
                      ",\"found\":" + json_string(found_form) + ",\"shown\":" + json_string(found.shown) +
                      ",\"missing\":" + json_positions(missing) + ",\"extra\":" + json_positions(extra) +
                      "}\n");
        } else {
            std::string text = source.name;
            text.append(":").append(std::to_string(source.line)).append(": expected ").append(expected_form);
            text.append(", found ").append(found_form);
            if (found.result != WordResult::hyphenated) {
                text += " (" + found.shown + ")";
            }
            text += missing.empty() ? "" : "; missing after " + positions(missing);
            text += extra.empty() ? "" : "; extra after " + positions(extra);
            out.write(text + "\n");
        }
    }
    if (json) {
        out.write("{\"summary\":{\"words\":" + std::to_string(words) + ",\"agreeing\":" +
                  std::to_string(agreeing) + ",\"differing\":" + std::to_string(words - agreeing) +
                  ",\"missing_points\":" + std::to_string(missing_points) + ",\"extra_points\":" +
                  std::to_string(extra_points) + ",\"skipped_lines\":" + std::to_string(skipped) + "}}\n");
    } else {
        out.write(std::to_string(words) + " words: " + std::to_string(agreeing) + " agreeing, " +
                  std::to_string(words - agreeing) + " differing (" + std::to_string(missing_points) +
                  " points missing, " + std::to_string(extra_points) + " extra)" +
                  (skipped > 0 ? "; " + std::to_string(skipped) + " lines skipped" : "") + "\n");
    }
    return agreeing == words && skipped == 0 ? 0 : differ_status;
}

int run_compare(const Options& o, Workbench& first, Workbench& second, Source& source, OutputFile& out) {
    const bool json = o.format == "json";
    std::size_t words = 0;
    std::size_t differing = 0;
    for (std::string word; source.next_word(word);) {
        ++words;
        const Outcome a = outcome(first, word);
        const Outcome b = outcome(second, word);
        warn_dropped(word, a.dropped);
        if (a.points == b.points && a.result == b.result) {
            continue;
        }
        ++differing;
        if (json) {
            out.write("{\"word\":" + json_string(word) + ",\"first\":" + json_string(a.shown) +
                      ",\"second\":" + json_string(b.shown) +
                      ",\"first_points\":" + json_positions(marked_positions(a.points)) +
                      ",\"second_points\":" + json_positions(marked_positions(b.points)) + "}\n");
        } else {
            out.write(word + "\t" + a.shown + "\t" + b.shown + "\n");
        }
    }
    if (json) {
        out.write("{\"summary\":{\"first\":" + json_string(first.patterns_name) +
                  ",\"second\":" + json_string(second.patterns_name) + ",\"words\":" + std::to_string(words) +
                  ",\"same\":" + std::to_string(words - differing) +
                  ",\"differing\":" + std::to_string(differing) + "}}\n");
    } else {
        out.write(std::to_string(words) + " words: " + std::to_string(words - differing) + " the same, " +
                  std::to_string(differing) + " differing (" + first.patterns_name + " against " +
                  second.patterns_name + ")\n");
    }
    return differing == 0 ? 0 : differ_status;
}

}  // namespace

bool wants_command(const Options& o) {
    return !o.check_file.empty() || !o.compare_with.empty() || (o.why && o.batch());
}

int run_command(const Options& o, const LanguageSetup& language) {
    Workbench first;
    std::string error;
    if (const int failed = open_workbench(o, language, "", first, error); failed != 0) {
        complain(error);
        return failed;
    }
    Source source;
    source.arguments = o.words;
    if (!source.open(o.check_file.empty() ? o.words_file : o.check_file, error)) {
        complain((o.check_file.empty() ? "--words " : "--check ") + error);
        return status::no_input;
    }
    OutputFile out;
    if (!out.open(standard_stream)) {
        complain("cannot write the results: " + out.error());
        return status::output_lost;
    }
    int result = 0;
    if (!o.check_file.empty()) {
        result = run_check(o, first, source, out);
    } else if (!o.compare_with.empty()) {
        Workbench second;
        if (const int failed = open_workbench(o, language, o.compare_with, second, error); failed != 0) {
            complain(error);
            return failed;
        }
        result = run_compare(o, first, second, source, out);
    } else {
        result = run_why(o, first, source, out);
    }
    return finish(out, source, result);
}

}  // namespace launcher::workbench
