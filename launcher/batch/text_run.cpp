// Text runs: the words typed as keys (code page bytes, then Enter 13; Esc
// 27 at the end) into the keyboard queue that DOS console input (INT 21h
// 08h) reads; the text written back with write(2).
#include "launcher/batch/text_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "launcher/batch/batch.h"
#include "launcher/batch/headless_run.h"
#include "launcher/batch/results.h"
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

constexpr std::size_t read_chunk = 1 << 16;
constexpr std::size_t output_flush = 1 << 16;
// A line longer than this is taken in parts, each cut after its last blank
// (or here, when it has none), so that memory stays bounded.
constexpr std::size_t longest_line = 1 << 16;
// The words whose points are kept, in two generations of at most this
// many: when the newer is full it becomes the older and the one before is
// dropped; a word found in the older moves to the newer. So the words in
// use stay, and memory is bounded however long the text.
constexpr std::size_t kept_words = 1 << 14;

// What a word gets: its usable points, one byte each (the characters
// before it), and the non-standard ones among them.
struct WordPoints {
    std::string points;
    std::vector<host::Replacement> replaced;
};

}  // namespace

struct TextRun::State {
    TextOptions options;

    int input = -1;  // -1 at the end
    bool owns_input = false;
    std::string input_name;
    std::string chunk;
    std::size_t chunk_at = 0;
    int read_error = 0;

    std::string line;  // the line being cut
    std::size_t line_at = 0;
    std::string carry;  // the part of an over-long line after its cut
    TextCutState cut;

    bool pending = false;
    bool escape_sent = false;
    bool started = false;
    std::string word;   // as written in the text
    std::string typed;  // as typed, in the code page
    ShownWord shown;
    Marks marks;
    WordPoints points;
    std::unordered_map<std::string, WordPoints> kept;        // the newer generation
    std::unordered_map<std::string, WordPoints> kept_older;  // the one before

    std::size_t too_long = 0;
    std::size_t not_taken = 0;
    std::size_t replaced = 0;  // words written with a non-standard point's letters
    // a hyphen text that reads as nothing until the line is broken cannot
    // show a non-standard point's letters: such points are left out
    bool show_replacements = true;
    std::size_t left_out = 0;  // the points left out so

    std::string out;
    bool out_is_terminal = false;
    int write_error = 0;

    bool refill();
    bool next_line();
    void write_word(const WordPoints& at_points);
    void keep(const std::string& word_typed, const WordPoints& word_points);
    void type_word(vpc::Machine& machine);
    void finish_word(const vpc::Machine& machine);
    void flush();
    bool wait(vpc::Machine& machine);
};

bool TextRun::State::refill() {
    if (input < 0) {
        return false;
    }
    flush();  // what is done goes out before silbora waits for more
    return next_chunk(input, owns_input, chunk, chunk_at, read_chunk, read_error);
}

bool TextRun::State::next_line() {
    line.swap(carry);
    carry.clear();
    line_at = 0;
    for (;;) {
        if (line.size() >= longest_line) {
            // cut after the last blank; without one, here
            const std::size_t blank = line.find_last_of(" \t", longest_line - 1);
            const std::size_t end = blank == std::string::npos || blank == 0 ? longest_line : blank + 1;
            carry.assign(line, end, std::string::npos);
            line.resize(end);
            return true;
        }
        if (chunk_at >= chunk.size() && !refill()) {
            return !line.empty();
        }
        const std::size_t line_feed = chunk.find('\n', chunk_at);
        const std::size_t end = line_feed == std::string::npos ? chunk.size() : line_feed + 1;
        line.append(chunk, chunk_at, end - chunk_at);
        chunk_at = end;
        if (line_feed != std::string::npos && line.size() <= longest_line) {
            return true;
        }
    }
}

void TextRun::State::write_word(const WordPoints& at_points) {
    left_out += append_with_points(out, word, at_points.points, at_points.replaced, options.hyphen_text,
                                   show_replacements);
    replaced += at_points.replaced.empty() || !show_replacements ? 0 : 1;
}

void TextRun::State::keep(const std::string& word_typed, const WordPoints& word_points) {
    if (kept.size() >= kept_words) {
        kept_older.swap(kept);
        kept.clear();
    }
    kept.emplace(word_typed, word_points);
}

void TextRun::State::type_word(vpc::Machine& machine) {
    for (const char code : typed) {
        machine.keyboard.queue.push_back(static_cast<uint8_t>(code));
    }
    machine.keyboard.queue.push_back(key_enter);
    pending = true;
}

void TextRun::State::finish_word(const vpc::Machine& machine) {
    pending = false;
    read_shown_word(machine.memory, shown, machine.options.code_page);
    points.points.clear();
    points.replaced.clear();
    // the points belong to the word only when the field took it whole
    if (classify(shown, options.min_word_length, marks) == Result::hyphenated && shown.received == typed) {
        for (const int point : marks.usable) {
            points.points.push_back(static_cast<char>(point));
        }
        if (options.replacements) {
            points.replaced = options.replacements(typed);
            std::erase_if(points.replaced, [&](const host::Replacement& r) {
                return points.points.find(static_cast<char>(r.at + 1)) == std::string::npos;
            });
        }
    }
    if (options.keep_results) {
        keep(typed, points);
    }
    write_word(points);
}

void TextRun::State::flush() {
    if (write_error == 0) {
        write_until_stopped(options.output_descriptor, out.data(), out.size(), write_error);
    }
    out.clear();
}

bool TextRun::State::wait(vpc::Machine& machine) {
    started = true;
    if (pending) {
        finish_word(machine);
    }
    if (escape_sent) {
        return false;
    }
    while (write_error == 0 && HeadlessRun::stop_signal() == 0) {
        if (line_at >= line.size()) {
            if (out_is_terminal || out.size() >= output_flush) {
                flush();
            }
            if (!next_line()) {
                break;
            }
            continue;
        }
        const TextPiece piece = next_text_piece(cut, options.characters, line, line_at);
        line_at += piece.length;
        if (!piece.word) {
            out.append(line, piece.at, piece.length);
            continue;
        }
        word.assign(line, piece.at, piece.length);
        if (word.size() > 4 * static_cast<std::size_t>(longest_word) ||
            !typed_form(options.characters, word, typed)) {
            // too long for the field even at one byte a character, or not taken
            ++(word.size() > 4 * static_cast<std::size_t>(longest_word) ? too_long : not_taken);
            out += word;
            continue;
        }
        if (typed.size() > static_cast<std::size_t>(longest_word)) {
            ++too_long;
            out += word;
            continue;
        }
        if (options.keep_results) {
            const auto found = kept.find(typed);
            if (found != kept.end()) {
                write_word(found->second);
                continue;
            }
            const auto older = kept_older.find(typed);
            if (older != kept_older.end()) {
                points = older->second;  // a copy: keeping it may drop the older generation
                write_word(points);
                keep(typed, points);
                continue;
            }
        }
        type_word(machine);
        return true;
    }
    machine.keyboard.queue.push_back(key_escape);
    escape_sent = true;
    return true;
}

TextRun::TextRun(TextOptions options) : state_(std::make_unique<State>()) {
    state_->options = std::move(options);
    state_->cut.markup = state_->options.markup;
    state_->out_is_terminal = isatty(state_->options.output_descriptor) != 0;
    state_->show_replacements =
        !hyphen_text_invisible(state_->options.hyphen_text, state_->options.markup == Markup::html);
}

TextRun::~TextRun() {
    if (state_->owns_input && state_->input >= 0) {
        ::close(state_->input);
    }
}

bool TextRun::open(std::string& error, std::vector<ReadFile>& read_files) {
    State& s = *state_;
    const std::string& name = s.options.file;
    s.input_name = name == standard_stream ? "standard input" : name;
    NamedInput input;
    std::string why;
    if (!open_named_input(name, Kind::stream, input, why)) {
        error = "cannot read the text from " + name + ": " + why;
        return false;
    }
    s.owns_input = input.opened.valid();
    s.input = s.owns_input ? input.opened.release() : input.fd;
    note_read_file(s.input, name == standard_stream ? s.input_name : "--text " + name, read_files);
    return true;
}

void TextRun::set_word_characters(const WordCharacters& characters) {
    state_->options.characters = characters;
}

bool TextRun::wait_for_key(vpc::Machine& machine) { return state_->wait(machine); }

int TextRun::finish(int status, const vpc::Machine& machine) {
    State& s = *state_;
    s.flush();
    if (!s.started && status != 0) {
        const std::string line = startup_error_line(machine);
        if (!line.empty()) {
            complain(line);
        }
    }
    if (s.too_long + s.not_taken > 0) {
        std::string counts;
        if (s.too_long > 0) {
            counts +=
                std::to_string(s.too_long) + " longer than " + std::to_string(longest_word) + " characters";
        }
        if (s.not_taken > 0) {
            counts += (counts.empty() ? "" : ", ") + std::to_string(s.not_taken) +
                      " holding characters the program does not take";
        }
        complain("words left as they stand: " + counts);
    }
    if (s.replaced > 0) {
        // the hyphen text alone no longer gives these words back
        complain("words written with the letters of a non-standard point: " + std::to_string(s.replaced));
    }
    if (s.left_out > 0) {
        // the text reads as it was given, but for these breaks
        complain("non-standard points left out (the hyphen text cannot show their letters): " +
                 std::to_string(s.left_out));
    }
    if (s.write_error != 0) {
        complain(std::string("cannot write the text: ") + std::strerror(s.write_error));
        return status::output_lost;
    }
    if (s.read_error != 0) {
        complain("cannot read the text from " + s.input_name + ": " + std::strerror(s.read_error));
        return status != 0 ? status : status::no_input;
    }
    return status;
}

}  // namespace launcher
