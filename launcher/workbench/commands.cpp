// The workbench's commands (see commands.h). Words and expected lines are
// read a chunk at a time, so memory stays the same however long the list;
// results go to standard output through OutputFile (a lost byte is status
// 74), warnings and the reasons for a refusal to standard error. With
// --jobs, --check and --compare send their inputs to forked workers, each
// with the pattern sets already open, and take each item's counts, line and
// warnings back in the order of the input.
#include "launcher/workbench/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "launcher/batch/headless_run.h"
#include "launcher/batch/jobs.h"
#include "launcher/batch/results.h"
#include "launcher/files/run_files.h"
#include "launcher/files/stop_waits.h"
#include "launcher/shared/complain.h"
#include "launcher/shared/exit_status.h"
#include "launcher/workbench/explain.h"
#include "launcher/workbench/why_output.h"

namespace launcher::workbench {

namespace {

// Explains how words are divided, checks a list of expected divisions, or compares two pattern
// sets; run_command chooses between the three. It opens the first pattern set, the Source and then
// the output, and finish settles the exit status at the end. Explanations are written word by
// word, while the other two commands go through Items, which draws input from the Source, has a
// maker turn it into an Item, and takes that into the Tally and the results. run_items does this
// in one process or lets workers make the Items in serve, which then travel back through encode
// and decode.
constexpr const char* standard_stream = "-";
constexpr std::size_t read_chunk = 1 << 14;
constexpr std::size_t longest_line = 4096;  // an expected line or a word is cut past this
constexpr char comment_mark = '#';
// The status of a run that worked but found a difference, or in a check skipped a line.
constexpr int differ_status = 1;

// A fixed ASCII set, so the locale has no say, and a byte of a UTF-8 character, which may be
// negative as a char, is simply not a space.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Words from the command line, then from a list read a chunk at a time:
// separated by white space, or (by_line) one line each.
struct Source {
    std::vector<std::string> arguments;
    std::size_t next_argument = 0;
    // -1 when there is no list, and again once refill has met its end or an error.
    int fd = -1;
    // Standard input is read but not owned, so neither refill nor the destructor closes it.
    bool owns = false;
    std::string name;
    std::string chunk;
    // The bytes of chunk from here on are still unread; at >= chunk.size() means that refill is
    // due.
    std::size_t at = 0;
    // The errno of a failed read. next_word and next_line answer false for an error just as for
    // the end of the list, so finish has to look here to tell them apart.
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
        // No list was named: fd stays -1 and the words from the command line are all there is.
        if (file.empty()) {
            return true;
        }
        if (file == standard_stream) {
            name = "standard input";
            fd = STDIN_FILENO;
            return true;
        }
        name = file;
        // Without O_NONBLOCK, opening a FIFO would wait for a writer before the type could be
        // checked. The flag is cleared again below, once the file is known to be regular.
        fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            error = file + ": " + std::strerror(errno);
            return false;
        }
        // Set before the type is checked, so that the destructor also closes a file refused for
        // not being regular.
        owns = true;
        if (!S_ISREG(st.st_mode)) {
            error = file + ": not a regular file";
            return false;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return true;
    }

    // Replaces the chunk with the next one, so it may be called only when the old one is used up.
    // False means that nothing more will come, whether by the end of the list or by an error.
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
            // Later calls then return false at once instead of reading again, and the destructor
            // does not close the descriptor a second time.
            fd = -1;
            return false;
        }
    }

    // Gives the command line's words first and exactly as they stand, even with spaces inside or
    // empty. A word of the list may run over the end of a chunk: it is kept in word while refill
    // brings the next one, and only white space or the end of the list finishes it.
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
                // Bytes past the limit are still consumed, so the rest of a long word is dropped
                // and does not turn up as a word of its own.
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

    // Gives a line without its newline. A last line that lacks one still counts, but a newline at
    // the very end of the list does not add an empty line: for "a\nb" and "a\nb\n" alike there are
    // two lines. The arguments are not looked at.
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
            // There is at least one byte of this line, perhaps just its newline, so an end met
            // from here on still leaves a line to return.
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

// Turns flags into positions counted from 1: flag i stands for the point after character i + 1, so
// {false, true, false} gives {2}. The result is ascending, as form needs it.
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
    // Closing comes first because a write may fail only then. Lost output outranks a read error,
    // and either of them replaces the status the command arrived at.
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

// The whole line for standard error, or nothing when no character was dropped. It is built as
// text, not printed, so that a worker can send it back inside an Item.
std::string dropped_warning(const std::string& word, const std::string& dropped) {
    if (dropped.empty()) {
        return "";
    }
    return std::string(program_name) + ": " + word + ": changed on input: the field does not take \"" +
           dropped + "\"\n";
}

void warn_dropped(const std::string& word, const std::string& dropped) {
    std::fputs(dropped_warning(word, dropped).c_str(), stderr);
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
        // A blank line goes between two explanations, not before the first or after the last.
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
    // With no comment mark, find gives npos and substr keeps the whole line.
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
    // A blank line or one with only a comment is valid but holds no word; the caller tells it by
    // the empty word.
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
            // A mark needs a letter directly before it. This also keeps the list of points
            // ascending and free of duplicates.
            if (characters == 0 || mark_before) {
                why = characters == 0 ? "a mark before the first letter" : "two marks in a row";
                return false;
            }
            // The point is the number of characters read so far, not of bytes: "hy-phen-ation"
            // gives the word "hyphenation" and the points 2 and 6.
            expected.push_back(characters);
            mark_before = true;
            ++at;
            continue;
        }
        char32_t character = 0;
        const std::size_t length = host::decode_utf8(text, at, character);
        // A length of 0 counts as one byte, so that the loop moves on and the byte is kept in the
        // word. form steps in the same way, so both count characters alike.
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

// The reverse of read_expected: "hyphenation" with 2 and 6 gives "hy-phen-ation", and a point that
// was marked with = comes out as a hyphen too. The points must be ascending, since only the next
// one is compared; one that is never reached would hold back those after it.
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

// What one expected line or one compared word came to: how it counts, its
// line of the results and its warnings.
struct Item {
    enum Kind : char { none = 'n', agreeing = 'a', differing = 'd', skipped = 's' };
    // Stays none for a line without a word, which add counts nowhere. The letter itself is the
    // first byte of the encoded item.
    char kind = none;
    std::size_t missing = 0;
    std::size_t extra = 0;
    std::string text;     // for standard output
    std::string warning;  // for standard error
};

// The counts of the summary.
struct Tally {
    std::size_t words = 0;
    std::size_t agreeing = 0;
    std::size_t missing_points = 0;
    std::size_t extra_points = 0;
    std::size_t skipped = 0;

    void add(const Item& item) {
        // Only compared words count here; skipped lines have their own count, so words less
        // agreeing is the number that differ.
        words += item.kind == Item::agreeing || item.kind == Item::differing ? 1 : 0;
        agreeing += item.kind == Item::agreeing ? 1 : 0;
        skipped += item.kind == Item::skipped ? 1 : 0;
        missing_points += item.missing;
        extra_points += item.extra;
    }
};

// An item as a worker sends it back: kind, counts and text in the line,
// the warnings as the warning.
std::string encode(const Item& item) {
    // One missing point, no extra ones and the text abc give "d1,0;abc". The text comes last, so
    // it may hold commas, semicolons and newlines without being mistaken for the counts.
    return std::string(1, item.kind) + std::to_string(item.missing) + "," + std::to_string(item.extra) + ";" +
           item.text;
}

// Takes only what encode makes, or an empty line, which gives an item of kind none that carries
// just the warning.
Item decode(const std::string& line, const std::string& warning) {
    Item item;
    item.warning = warning;
    if (line.empty()) {
        return item;
    }
    item.kind = line[0];
    char* end = nullptr;
    // For "d1,0;abc" the first number stops at the comma and the second at the semicolon; end + 1
    // steps over each, and what follows is the text.
    item.missing = std::strtoul(line.c_str() + 1, &end, 10);
    item.extra = std::strtoul(end + 1, &end, 10);
    item.text = line.substr(static_cast<std::size_t>(end + 1 - line.c_str()));
    return item;
}

// An expected line goes out numbered: "NUMBER TEXT".
std::string numbered(std::size_t number, const std::string& text) {
    // The number is put on where the line is read, since a worker sees single inputs and could not
    // count the lines itself.
    return std::to_string(number) + " " + text;
}

Item check_item(const Options& o, Workbench& bench, const std::string& source_name,
                const std::string& input) {
    // Only the first space separates the number; later ones belong to the expected line. The
    // number stays a string, as it is only ever printed.
    const std::size_t space = input.find(' ');
    const std::string number = input.substr(0, space);
    const std::string line = space == std::string::npos ? "" : input.substr(space + 1);
    Item item;
    std::string word;
    std::vector<int> expected;
    std::string why;
    if (!read_expected(line, word, expected, why)) {
        item.kind = Item::skipped;
        item.warning =
            std::string(program_name) + ": " + source_name + ":" + number + ": " + why + ", line skipped\n";
        return item;
    }
    if (word.empty()) {
        return item;
    }
    const Outcome found = outcome(bench, word);
    // Set before the comparison, so that a word that agrees still brings its warning.
    item.warning = dropped_warning(word, found.dropped);
    const std::vector<int> usable = marked_positions(found.usable);
    std::vector<int> missing;
    std::vector<int> extra;
    // Missing points are expected but not usable, extra ones usable but not expected. With
    // "hy-phenation" expected and 2 and 6 usable, nothing is missing and 6 is extra.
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
        item.kind = Item::agreeing;
        return item;
    }
    item.kind = Item::differing;
    item.missing = missing.size();
    item.extra = extra.size();
    const std::string expected_form = form(word, expected);
    const std::string found_form = form(word, usable);
    if (o.format == "json") {
        item.text = "{\"line\":" + number + ",\"word\":" + json_string(word) +
                    ",\"expected\":" + json_string(expected_form) + ",\"found\":" + json_string(found_form) +
                    ",\"shown\":" + json_string(found.shown) + ",\"missing\":" + json_positions(missing) +
                    ",\"extra\":" + json_positions(extra) + "}\n";
    } else {
        std::string& text = item.text;
        text.append(source_name).append(":").append(number).append(": expected ").append(expected_form);
        text.append(", found ").append(found_form);
        // When the word did not come out hyphenated, the found form alone would not say why, so
        // what was shown is added.
        if (found.result != WordResult::hyphenated) {
            text += " (" + found.shown + ")";
        }
        text += missing.empty() ? "" : "; missing after " + positions(missing);
        text += extra.empty() ? "" : "; extra after " + positions(extra);
        text += "\n";
    }
    return item;
}

// Makes the item for one word put to both pattern sets. Only the first outcome's dropped
// characters are reported, so a word brings at most one warning.
Item compare_item(const Options& o, Workbench& first, Workbench& second, const std::string& word) {
    Item item;
    const Outcome a = outcome(first, word);
    const Outcome b = outcome(second, word);
    item.warning = dropped_warning(word, a.dropped);
    // The results are compared as well as the points, since two outcomes can have the same points
    // and still differ in kind.
    if (a.points == b.points && a.result == b.result) {
        item.kind = Item::agreeing;
        return item;
    }
    item.kind = Item::differing;
    if (o.format == "json") {
        item.text = "{\"word\":" + json_string(word) + ",\"first\":" + json_string(a.shown) +
                    ",\"second\":" + json_string(b.shown) +
                    ",\"first_points\":" + json_positions(marked_positions(a.points)) +
                    ",\"second_points\":" + json_positions(marked_positions(b.points)) + "}\n";
    } else {
        item.text = word + "\t" + a.shown + "\t" + b.shown + "\n";
    }
    return item;
}

using ItemMaker = std::function<Item(const std::string&)>;

// The items of a command in the order of their input, on one job or split
// across workers (each a copy of this process with its pattern sets open).
struct Items final : JobWords {
    Source& source;
    bool by_line;  // expected lines (numbered), not words
    // The makers passed in capture their surroundings by reference, so an Items must not outlive
    // the function that built it.
    ItemMaker make;
    OutputFile& out;
    Tally tally;
    bool input_waits = false;
    int words_in = -1;
    int results_out = -1;

    Items(Source& s, bool lines, ItemMaker maker, OutputFile& output)
        : source(s), by_line(lines), make(std::move(maker)), out(output) {
        // Looks at the descriptor, so the source has to be open before an Items is built on it.
        input_waits = source.fd >= 0 && may_wait(source.fd);
    }

    // Whether next_word can answer from what is already in memory, without a read that might
    // block. That takes a finished item: with "  hy" left in the chunk the answer is false, as
    // more letters may follow, while "  hy " gives true.
    bool word_ready() const override {
        if (!input_waits || source.next_argument < source.arguments.size()) {
            return true;
        }
        const std::string& c = source.chunk;
        std::size_t at = source.at;
        // Leading spaces would otherwise pass for the end of a word. For lines they are part of
        // the text, and only a newline counts.
        if (!by_line) {
            while (at < c.size() && is_space(c[at])) {
                ++at;
            }
        }
        for (; at < c.size(); ++at) {
            if (by_line ? c[at] == '\n' : is_space(c[at])) {
                return true;
            }
        }
        return false;
    }
    bool next_word(std::string& word) override {
        if (!by_line) {
            return source.next_word(word);
        }
        std::string text;
        if (!source.next_line(text)) {
            return false;
        }
        word = numbered(source.line, text);
        return true;
    }
    // Turns to -1 by itself when the input ends, because refill resets the source's fd.
    int input_descriptor() const override { return input_waits ? source.fd : -1; }
    // Only keeps the two pipe ends; the work starts when run_items sees the worker's role and
    // calls serve.
    void become_worker(int in, int results) override {
        words_in = in;
        results_out = results;
    }
    // The way back in the parent. It ends in the same take as a run on one job, so counts, results
    // and warnings are treated alike.
    void put(const std::string& line, const std::string& warning) override { take(decode(line, warning)); }
    void flush() override {}  // the results wait in out, which a worker never writes
    bool output_lost() const override { return !out.error().empty(); }

    void take(const Item& item) {
        tally.add(item);
        out.write(item.text);
        std::fputs(item.warning.c_str(), stderr);
    }

    // A worker's life: blocks of one input each in, an item's piece of
    // results out for each, sent whenever it would wait for more input; it
    // ends here.
    [[noreturn]] void serve() {
        constexpr std::size_t piece = 1 << 16;
        std::string bytes;
        std::size_t at = 0;
        std::string results;
        std::string input;
        std::vector<char> buffer(piece);
        int error = 0;
        for (;;) {
            JobBlock kind = JobBlock::word;
            // Uses up every complete block that has arrived; a block cut off at the end stays in
            // bytes until the next read completes it.
            while (take_job_block(bytes, at, kind, input)) {
                const Item item = make(input);
                append_job_result(results, encode(item), item.warning, true);
            }
            bytes.erase(0, at);
            at = 0;
            // Results go out before the read below, which may block; held back, they would be
            // stuck here while the worker waits for input.
            if (error == 0 && !results.empty()) {
                write_job_pipe(results_out, results.data(), results.size(), error);
            }
            results.clear();
            if (error != 0 || HeadlessRun::stop_signal() != 0) {
                break;
            }
            const std::size_t got = read_job_pipe(words_in, buffer.data(), buffer.size());
            // No more input will come, and everything made so far has already been sent.
            if (got == 0) {
                break;
            }
            bytes.append(buffer.data(), got);
        }
        // Leaves without destructors, exit handlers or a flush of stdio, so anything buffered in
        // the parent before the fork is not written a second time by its copy.
        std::_Exit(error != 0 ? status::output_lost : 0);
    }
};

// Runs every item through; status 1 when jobs could not all be done.
int run_items(const Options& o, Items& items) {
    // 0 jobs means as many as there are cores; with one job nothing is forked.
    const int jobs = o.jobs != 0 ? o.jobs : available_cores();
    if (jobs <= 1) {
        for (std::string input; items.next_word(input);) {
            items.take(items.make(input));
        }
        return 0;
    }
    bool failed = false;
    int signal_number = 0;
    {
        HeadlessRun signals({});  // a stopping signal ends every worker, then this process
        // A worker does not get past this: serve never returns, so what follows runs in the parent
        // alone.
        if (run_jobs(jobs, items, failed) == JobRole::worker) {
            items.serve();
        }
        // Kept in a variable outside the block, so that the signal is raised again only after the
        // HeadlessRun has been destroyed.
        signal_number = HeadlessRun::stop_signal();
    }
    if (signal_number != 0) {
        std::raise(signal_number);
    }
    // When the output itself was lost, this stays quiet and returns 0; finish then reports the
    // loss with its own status.
    if (failed && items.out.error().empty()) {
        complain("a job ended before its words were done");
        return status::machine_fault;
    }
    return 0;
}

int run_check(const Options& o, Workbench& bench, Source& source, OutputFile& out) {
    const std::string name = source.name;
    Items items(
        source, true, [&](const std::string& input) { return check_item(o, bench, name, input); }, out);
    if (const int failed = run_items(o, items); failed != 0) {
        // A run cut short prints no summary, as its counts would cover only part of the list.
        return failed;
    }
    const Tally& t = items.tally;
    if (o.format == "json") {
        out.write("{\"summary\":{\"words\":" + std::to_string(t.words) + ",\"agreeing\":" +
                  std::to_string(t.agreeing) + ",\"differing\":" + std::to_string(t.words - t.agreeing) +
                  ",\"missing_points\":" + std::to_string(t.missing_points) +
                  ",\"extra_points\":" + std::to_string(t.extra_points) +
                  ",\"skipped_lines\":" + std::to_string(t.skipped) + "}}\n");
    } else {
        out.write(std::to_string(t.words) + " words: " + std::to_string(t.agreeing) + " agreeing, " +
                  std::to_string(t.words - t.agreeing) + " differing (" + std::to_string(t.missing_points) +
                  " points missing, " + std::to_string(t.extra_points) + " extra)" +
                  (t.skipped > 0 ? "; " + std::to_string(t.skipped) + " lines skipped" : "") + "\n");
    }
    // A skipped line is enough for status 1 even if every word agreed. An empty list gives 0.
    return t.agreeing == t.words && t.skipped == 0 ? 0 : differ_status;
}

int run_compare(const Options& o, Workbench& first, Workbench& second, Source& source, OutputFile& out) {
    Items items(
        source, false, [&](const std::string& word) { return compare_item(o, first, second, word); }, out);
    if (const int failed = run_items(o, items); failed != 0) {
        return failed;
    }
    const std::size_t words = items.tally.words;
    const std::size_t differing = words - items.tally.agreeing;
    if (o.format == "json") {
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

// A check or a comparison is a command by itself; the explanation is one only together with
// batch().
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
    // A check reads its own file in place of the word list. If neither is named, open succeeds and
    // only the command line's words are read.
    if (!source.open(o.check_file.empty() ? o.words_file : o.check_file, error)) {
        complain((o.check_file.empty() ? "--words " : "--check ") + error);
        return status::no_input;
    }
    OutputFile out;
    if (!out.open(standard_stream)) {
        complain("cannot write the results: " + out.error());
        return status::output_lost;
    }
    // standard output appending to a file the run reads: refused, as a run's
    std::vector<ReadFile> read_files = language.read_files;
    // The name is used in the message when the list turns out to be the same file as standard
    // output.
    const std::string& list = o.check_file.empty() ? o.words_file : o.check_file;
    note_read_file(
        source.fd,
        list == standard_stream ? source.name : (o.check_file.empty() ? "--words " : "--check ") + list,
        read_files);
    for (const ReadFile& input : read_files) {
        if (out.overwrites(input)) {
            complain(input.named +
                     " and standard output are one file; the output would overwrite what is read");
            return status::usage;
        }
    }
    int result = 0;
    // A check wins over a comparison, and both over an explanation, when several are asked for.
    if (!o.check_file.empty()) {
        result = run_check(o, first, source, out);
    } else if (!o.compare_with.empty()) {
        // Opened only here, as the other commands need a single pattern set.
        Workbench second;
        if (const int failed = open_workbench(o, language, o.compare_with, second, error); failed != 0) {
            complain(error);
            return failed;
        }
        result = run_compare(o, first, second, source, out);
    } else {
        result = run_why(o, first, source, out);
    }
    // Has to come last: until the output is closed, the command's own result is not yet the final
    // status.
    return finish(out, source, result);
}

}  // namespace launcher::workbench
