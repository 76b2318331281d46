// Batch runs: the words typed as keys (code page 437 codes, Enter 13, Esc
// 27 at the end) into the keyboard queue that DOS console input (INT 21h
// 08h) reads, one word at a time; the lines written with write(2).
#include "launcher/batch/batch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "host/codepage.h"
#include "launcher/batch/headless_run.h"
#include "launcher/batch/jobs.h"
#include "launcher/batch/results.h"
#include "launcher/batch/word_list.h"
#include "launcher/files/named_files.h"
#include "launcher/files/stop_waits.h"
#include "launcher/shared/complain.h"
#include "launcher/shared/exit_status.h"
#include "vpc/machine.h"

namespace launcher {

namespace {

constexpr const char* standard_stream = "-";

constexpr uint8_t key_enter = 13;
constexpr uint8_t key_escape = 27;
constexpr uint8_t first_printable = 0x20;
constexpr uint8_t delete_code = 0x7F;

// Codes that the field or DOS act on instead of taking them as characters:
// the extended-key prefix, Ctrl-C, Backspace, Enter and Esc.
constexpr uint8_t acting_keys[] = {0, 3, 8, key_enter, key_escape};
// so a printable ASCII character is typed as it is (type_word's short way)
constexpr bool acting_keys_are_controls() {
    for (const uint8_t key : acting_keys) {
        if (key >= first_printable) {
            return false;
        }
    }
    return true;
}
static_assert(acting_keys_are_controls());

constexpr std::size_t read_chunk = 1 << 14;
constexpr std::size_t output_flush = 1 << 14;

bool is_acting_key(uint8_t code) {
    for (const uint8_t key : acting_keys) {
        if (code == key) {
            return true;
        }
    }
    return false;
}

std::string byte_name(uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    return text;
}

// One character of a word as given, and what typing it does.
struct Typed {
    std::size_t at;      // where it starts in the word
    std::size_t length;  // its bytes; 0 for a byte that is no UTF-8
    bool typed;          // false: change holds why not
    uint8_t code;        // typed: its code page 437 code
    ChangeKind change;
    bool kept = false;  // the field took it
};

// The character as a change names it: UTF-8, or \xHH for a byte that is none.
std::string character_text(const std::string& word, const Typed& t) {
    return t.length == 0 ? byte_name(static_cast<uint8_t>(word[t.at])) : word.substr(t.at, t.length);
}

// Whether every byte of word is printable ASCII, typed as it stands.
bool typed_as_it_stands(const std::string& word) {
    if (word.size() > typed_limit) {
        return false;
    }
    for (const char c : word) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte < first_printable || byte >= delete_code) {
            return false;
        }
    }
    return true;
}

// Each character of word and what typing it does, up to typed_limit typed;
// with queue, the typed ones' codes go there.
void spell_word(const std::string& word, const host::CodePage& page, std::vector<Typed>& characters,
                std::deque<uint8_t>* queue) {
    characters.clear();
    std::size_t typed_count = 0;
    std::size_t at = 0;
    while (at < word.size()) {
        const auto lead = static_cast<uint8_t>(word[at]);
        if (lead >= first_printable && lead < delete_code && typed_count < typed_limit) {
            // printable ASCII: its own code in every code page, and no key
            Typed t{};
            t.at = at;
            t.length = 1;
            t.typed = true;
            t.code = lead;
            ++typed_count;
            if (queue != nullptr) {
                queue->push_back(lead);
            }
            characters.push_back(t);
            ++at;
            continue;
        }
        char32_t character = 0;
        const std::size_t length = host::decode_utf8(word, at, character);
        Typed t{};
        t.at = at;
        t.length = length;
        if (length == 0) {
            t.change = ChangeKind::not_utf8;
            ++at;
        } else {
            at += length;
            if (!host::to_code_page(character, page, t.code)) {
                t.change = ChangeKind::no_code_page_form;
            } else if (is_acting_key(t.code)) {
                t.change = ChangeKind::key_code;
            } else if (typed_count >= typed_limit) {
                t.change = ChangeKind::cut;
            } else {
                t.typed = true;
                ++typed_count;
                if (queue != nullptr) {
                    queue->push_back(t.code);
                }
            }
        }
        characters.push_back(t);
    }
}

const host::CodePage& page_numbered(uint16_t code_page) {
    const host::CodePage* found = host::find_code_page(code_page);
    return found != nullptr ? *found : host::code_page_437();
}

}  // namespace

struct BatchRun::State final : JobWords {
    BatchOptions options;
    bool worker = false;      // a job's worker: blocks of words in, pieces of results out (jobs.h)
    bool job_failed = false;  // a worker ended before its words were done

    // the words: first options.words, then the list
    std::size_t next_argument = 0;
    int input = -1;  // the list's descriptor, -1 when none or at its end
    bool owns_input = false;
    std::string input_name;
    std::string chunk;  // read but not yet taken
    std::size_t chunk_at = 0;
    int read_error = 0;
    WordListCut cut;

    // the word on its way through the program
    bool pending = false;
    bool escape_sent = false;
    bool started = false;  // the program asked for its first key
    std::string word;
    std::vector<Typed> characters;  // empty for a plain word the program kept whole
    bool plain = false;             // every byte printable ASCII: typed as it stands
    bool kept_whole = false;        // plain, and the program took it as it stands
    // kept from word to word
    ShownWord shown;
    std::vector<Change> changes;
    Marks marks;
    std::vector<host::Replacement> replaced;  // at the points shown
    std::string points;                       // the usable ones, a byte each
    bool show_replacements = true;            // false: the hyphen text reads as nothing

    std::string out;
    bool out_is_terminal = false;
    int write_error = 0;

    std::string line;     // the word's line, reused
    std::string warning;  // what changed on input, reused

    // a worker's blocks
    std::string job_bytes;  // read from the pipe, not yet taken
    std::size_t job_at = 0;
    std::vector<char> job_piece;  // room for one read, kept
    std::string job_text;         // the block on its way
    std::size_t job_text_at = 0;
    WordListCut job_cut;
    bool block_open = false;
    std::size_t result_piece = 0;  // where the open piece of results starts in out

    bool refill();
    bool next_word(std::string& word) override;
    bool next_job_word(std::string& word);
    bool read_job_bytes();
    bool take_list_text(std::string& text, std::size_t most) override;
    bool word_ready() const override;
    int input_descriptor() const override { return input; }
    void become_worker(int words_in, int results_out) override;
    void put(const std::string& line, const std::string& warning) override;
    void flush() override;
    bool output_lost() const override { return write_error != 0; }
    [[noreturn]] void end_worker();
    void type_word(vpc::Machine& machine);
    void finish_word(const vpc::Machine& machine);
    void append_hyphenated_as_given(std::string& out, Result result);
    bool wait(vpc::Machine& machine);
};

// Reads the next part of the list; false at its end or on an error. Lines
// written so far go out first, so a reader on the other side of a pipe has
// them before silbora waits for more words.
bool BatchRun::State::refill() {
    if (input < 0) {
        return false;
    }
    flush();
    return next_chunk(input, owns_input, chunk, chunk_at, read_chunk, read_error);
}

// Whether next_word has a word without reading: one given on the command
// line, a word in what was read that a space ends, or the list at its end.
bool BatchRun::State::word_ready() const {
    if (next_argument < options.words.size() || input < 0) {
        return true;
    }
    std::size_t at = chunk_at;
    while (at < chunk.size() && is_list_blank(chunk[at])) {
        ++at;
    }
    const std::size_t start = at;
    while (at < chunk.size() && !is_list_blank(chunk[at])) {
        ++at;
    }
    return at > start && at < chunk.size() && cut.begun;
}

// The list's words at hand, as a block for a worker: from a word's start up
// to the last blank of what was read, within most bytes.
bool BatchRun::State::take_list_text(std::string& text, std::size_t most) {
    if (next_argument < options.words.size() || !cut.begun || input < 0) {
        return false;
    }
    std::size_t end = std::min(chunk.size(), chunk_at + most);
    while (end > chunk_at && !is_list_blank(chunk[end - 1])) {
        --end;
    }
    if (end == chunk_at) {
        return false;
    }
    text.append(chunk, chunk_at, end - chunk_at);
    chunk_at = end;
    return true;
}

// More of a worker's blocks; false at the pipe's end.
bool BatchRun::State::read_job_bytes() {
    job_bytes.erase(0, job_at);
    job_at = 0;
    job_piece.resize(read_chunk);
    const std::size_t got = read_job_pipe(input, job_piece.data(), job_piece.size());
    job_bytes.append(job_piece.data(), got);
    return got > 0;
}

// A worker's next word: the next of its block, else the next block's
// first. A block's results end when its last word is done: they go out at
// once, so that the block's lines are written while this worker goes on.
bool BatchRun::State::next_job_word(std::string& next) {
    for (;;) {
        next.clear();
        while (job_text_at < job_text.size()) {
            if (take_word_part(job_cut, job_text, job_text_at, next)) {
                return true;
            }
        }
        if (!next.empty()) {
            return true;  // every word of a block ends with a blank; kept all the same
        }
        if (block_open) {
            end_job_result(out, result_piece, {}, true);
            block_open = false;
            flush();
        }
        JobBlock kind = JobBlock::list_text;
        while (!take_job_block(job_bytes, job_at, kind, job_text)) {
            if (!read_job_bytes()) {
                return false;
            }
        }
        block_open = true;
        result_piece = start_job_result(out);
        job_text_at = 0;
        if (kind == JobBlock::word) {
            next.swap(job_text);
            job_text.clear();
            return true;
        }
        job_cut = WordListCut{};
        job_cut.begun = true;
    }
}

bool BatchRun::State::next_word(std::string& next) {
    if (worker) {
        return next_job_word(next);
    }
    if (next_argument < options.words.size()) {
        next = options.words[next_argument++];
        return true;
    }
    next.clear();
    for (;;) {
        if (chunk_at >= chunk.size() && !refill()) {
            end_word_list(cut, next);
            return !next.empty();
        }
        if (take_word_part(cut, chunk, chunk_at, next)) {
            return true;
        }
    }
}

void BatchRun::State::type_word(vpc::Machine& machine) {
    plain = typed_as_it_stands(word);
    if (plain) {
        // the usual word: its bytes are its keys, and nothing to note yet
        characters.clear();
        machine.keyboard.queue.insert(machine.keyboard.queue.end(), word.begin(), word.end());
    } else {
        spell_word(word, page_numbered(machine.options.code_page), characters, &machine.keyboard.queue);
    }
    machine.keyboard.queue.push_back(key_enter);
    pending = true;
}

void BatchRun::State::finish_word(const vpc::Machine& machine) {
    pending = false;
    read_shown_word(machine.memory, shown, machine.options.code_page);
    changes.clear();
    // a word typed as it stands that the program took as it stands: nothing
    // dropped, every character kept
    kept_whole = plain && shown.received == word;
    if (plain && !kept_whole) {
        spell_word(word, page_numbered(machine.options.code_page), characters, nullptr);
    }
    // what the field dropped, by walking what was typed along what it kept
    std::size_t kept = 0;
    for (Typed& t : characters) {
        if (!t.typed) {
            changes.push_back(Change{character_text(word, t), t.change});
        } else if (kept < shown.received.size() && static_cast<uint8_t>(shown.received[kept]) == t.code) {
            t.kept = true;
            ++kept;
        } else {
            const bool full = kept == shown.received.size() && kept >= static_cast<std::size_t>(longest_word);
            changes.push_back(
                Change{character_text(word, t), full ? ChangeKind::cut : ChangeKind::not_a_word_character});
        }
    }
    const Result result = classify(shown, options.min_word_length, marks);
    replaced.clear();
    if (result == Result::hyphenated && options.replacements) {
        replaced = options.replacements(shown.received);
        std::erase_if(replaced, [&](const host::Replacement& r) {
            const int point = static_cast<int>(r.at) + 1;
            return std::find(marks.usable.begin(), marks.usable.end(), point) == marks.usable.end() &&
                   std::find(marks.suppressed.begin(), marks.suppressed.end(), point) ==
                       marks.suppressed.end();
        });
    }
    line.clear();
    switch (options.format) {
    case OutputFormat::text: append_text_line(line, word, shown, changes); break;
    case OutputFormat::json: line += json_line(word, shown, result, marks, changes, replaced); break;
    case OutputFormat::hyphen: append_hyphenated_as_given(line, result); break;
    }
    line += '\n';
    warning.clear();
    if (!changes.empty()) {
        warning = std::string(program_name) + ": " + visible_text(word) + ": " +
                  describe_changes(changes, shown.code_page) + "\n";
    }
    if (worker) {
        // a piece ends at a warning, and where it grows long enough to go out
        out += line;
        if (!warning.empty() || out.size() >= output_flush) {
            end_job_result(out, result_piece, warning, false);
            if (out.size() >= output_flush) {
                flush();
            }
            result_piece = start_job_result(out);
        }
    } else {
        put(line, warning);
    }
}

void BatchRun::State::put(const std::string& word_line, const std::string& word_warning) {
    out += word_line;
    if (!word_warning.empty()) {
        // the warning follows its word's line
        flush();
        std::fputs(word_warning.c_str(), stderr);
    }
    if (out_is_terminal || out.size() >= output_flush) {
        flush();
    }
}

void BatchRun::State::become_worker(int words_in, int results_out) {
    if (owns_input && input >= 0) {
        ::close(input);
    }
    worker = true;
    options.words.clear();
    next_argument = 0;
    input = words_in;
    owns_input = true;
    chunk.clear();
    chunk_at = 0;
    job_bytes.clear();
    job_at = 0;
    job_text.clear();
    job_text_at = 0;
    block_open = false;
    out.clear();
    options.output_descriptor = results_out;
    out_is_terminal = false;
}

// A worker has no more words: what it holds goes out and the process ends
// here, the coordinating process's program being the one that stops.
void BatchRun::State::end_worker() {
    if (block_open) {
        end_job_result(out, result_piece, {}, false);  // a signal: what is done, whole
    }
    flush();
    std::_Exit(write_error != 0 ? status::output_lost : 0);
}

// The word as given with the hyphen text at each usable point, and the
// letters of a non-standard point put in place there where the hyphen
// text is visible. The points are the
// received word's; they go between the same two characters of the word as
// given, and only when the program hyphenated those characters as they
// stand: nothing dropped between them, nothing cut at the end.
void BatchRun::State::append_hyphenated_as_given(std::string& line, Result result) {
    std::size_t begin = 0;
    std::size_t end = word.size();
    if (!kept_whole) {
        std::size_t first = characters.size();
        std::size_t last = 0;
        bool whole = result == Result::hyphenated;
        for (std::size_t i = 0; i < characters.size(); ++i) {
            whole = whole && characters[i].change != ChangeKind::cut;
            if (characters[i].kept) {
                first = std::min(first, i);
                last = i;
            }
        }
        for (std::size_t i = first; whole && i < last; ++i) {
            whole = characters[i].kept;
        }
        if (!whole || first > last) {
            line += word;
            return;
        }
        // the kept characters, first to last, are the received word
        begin = characters[first].at;
        end = characters[last].at + (characters[last].length == 0 ? 1 : characters[last].length);
    } else if (result != Result::hyphenated || word.empty()) {
        line += word;
        return;
    }
    points.clear();
    for (const int point : marks.usable) {
        points.push_back(static_cast<char>(point));
    }
    line.append(word, 0, begin);
    // a hyphen text that reads as nothing cannot show a non-standard
    // point's letters: the word keeps its own (the JSON lines name them)
    append_with_points(line, std::string_view(word).substr(begin, end - begin), points, replaced,
                       options.hyphen_text, show_replacements);
    line.append(word, end, std::string::npos);
}

void BatchRun::State::flush() {
    if (write_error == 0 && worker) {
        write_job_pipe(options.output_descriptor, out.data(), out.size(), write_error);
    } else if (write_error == 0) {
        write_until_stopped(options.output_descriptor, out.data(), out.size(), write_error);
    }
    out.clear();
}

bool BatchRun::State::wait(vpc::Machine& machine) {
    if (pending) {
        finish_word(machine);
    }
    if (escape_sent) {
        return false;
    }
    if (!started && options.jobs > 1 && run_jobs(options.jobs, *this, job_failed) == JobRole::done) {
        // every word went through the workers; this program stops
        machine.keyboard.queue.push_back(key_escape);
        escape_sent = true;
        started = true;
        return true;
    }
    started = true;
    // a signal that ends the run early stops it at the next word
    if (write_error == 0 && HeadlessRun::stop_signal() == 0 && next_word(word)) {
        type_word(machine);
    } else if (worker) {
        end_worker();
    } else {
        machine.keyboard.queue.push_back(key_escape);
        escape_sent = true;
    }
    return true;
}

BatchRun::BatchRun(BatchOptions options) : state_(std::make_unique<State>()) {
    state_->options = std::move(options);
    state_->out_is_terminal = isatty(state_->options.output_descriptor) != 0;
    state_->show_replacements = !hyphen_text_invisible(state_->options.hyphen_text, false);
}

BatchRun::~BatchRun() {
    if (state_->owns_input && state_->input >= 0) {
        ::close(state_->input);
    }
}

bool BatchRun::open(std::string& error, std::vector<ReadFile>& read_files) {
    State& s = *state_;
    const std::string& name = s.options.words_file;
    if (name.empty()) {
        return true;
    }
    s.input_name = name == standard_stream ? "standard input" : name;
    NamedInput input;
    std::string why;
    if (!open_named_input(name, Kind::stream, input, why)) {
        error = "cannot read the words from " + name + ": " + why;
        return false;
    }
    s.owns_input = input.opened.valid();
    s.input = s.owns_input ? input.opened.release() : input.fd;
    note_read_file(s.input, name == standard_stream ? s.input_name : "--words " + name, read_files);
    return true;
}

bool BatchRun::wait_for_key(vpc::Machine& machine) { return state_->wait(machine); }

std::string startup_error_line(const vpc::Machine& machine) {
    for (int row = machine.video.cursor_row; row >= 0; --row) {
        std::string line;
        for (int column = 0; column < vpc::screen_columns; ++column) {
            line.push_back(static_cast<char>(machine.memory.read8(
                vpc::text_segment, static_cast<uint16_t>((row * vpc::screen_columns + column) * 2))));
        }
        const std::size_t first = line.find_first_not_of(std::string(" \0", 2));
        if (first != std::string::npos) {
            const std::size_t last = line.find_last_not_of(std::string(" \0", 2));
            return cp437_text(line.substr(first, last - first + 1), machine.options.code_page);
        }
    }
    return "";
}

int BatchRun::finish(int status, const vpc::Machine& machine) {
    State& s = *state_;
    s.flush();
    if (!s.started && status != 0) {
        const std::string line = startup_error_line(machine);
        if (!line.empty()) {
            complain(line);
        }
    }
    if (s.job_failed && s.write_error == 0 && status == 0) {
        complain("a job ended before its words were done");
        return status::machine_fault;
    }
    if (s.write_error != 0) {
        complain(std::string("cannot write the results: ") + std::strerror(s.write_error));
        return status::output_lost;
    }
    if (s.read_error != 0) {
        complain("cannot read the words from " + s.input_name + ": " + std::strerror(s.read_error));
        return status != 0 ? status : status::no_input;
    }
    return status;
}

}  // namespace launcher
