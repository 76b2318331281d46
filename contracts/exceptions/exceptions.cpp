// The user's exception file, line by line (see exceptions.h).
#include "contracts/exceptions.h"

namespace exceptions {

namespace {

// A text passes through next_line, which cuts it into lines, then parse_line, which turns one line
// into a folded word with its division points, and later match, which compares a typed word with
// that result. Nothing is kept between calls: the caller carries the offset and the Line.
// parse_line and match must be given the same fold table, or equal words no longer compare equal.
constexpr uint8_t line_feed = '\n';
constexpr uint8_t carriage_return = '\r';
constexpr uint8_t space = ' ';
constexpr uint8_t tab = '\t';
constexpr uint8_t first_printable = 0x20;
constexpr uint8_t delete_code = 0x7F;

bool is_blank(uint8_t c) { return c == space || c == tab; }

void fail(Line& line, LineError error) {
    line.kind = LineKind::malformed;
    line.error = error;
}

}  // namespace

void parse_line(const uint8_t* text, std::size_t size, const uint8_t* fold, Line& line) {
    line.kind = LineKind::empty;
    line.error = LineError::none;
    line.exception.length = 0;
    std::size_t end = 0;
    // The comment is cut before blanks are trimmed, so the blanks in front of it go too: "ta-ble
    // # note" leaves "ta-ble".
    while (end < size && text[end] != comment_mark) {
        ++end;
    }
    std::size_t first = 0;
    while (first < end && is_blank(text[first])) {
        ++first;
    }
    while (end > first && is_blank(text[end - 1])) {
        --end;
    }
    if (first == end) {
        return;
    }
    // The loop below depends on this check: with a letter first, text[i - 1] and e.length - 1 stay
    // in range at every point.
    if (text[first] == point_mark || text[end - 1] == point_mark) {
        fail(line, LineError::point_at_edge);
        return;
    }
    Exception& e = line.exception;
    for (std::size_t i = first; i < end; ++i) {
        const uint8_t c = text[i];
        if (is_blank(c)) {
            fail(line, LineError::two_words);
            return;
        }
        if (c < first_printable || c == delete_code) {
            fail(line, LineError::control);
            return;
        }
        if (c == point_mark) {
            if (text[i - 1] == point_mark) {
                fail(line, LineError::double_point);
                return;
            }
            // In "ta-ble" the hyphen comes when length is 2, so points[1] is set: a division after
            // the "a".
            e.points[e.length - 1] = 1;
            continue;
        }
        // Only letters reach this test, so hyphens do not count towards the limit.
        if (e.length == longest_word) {
            fail(line, LineError::too_long);
            return;
        }
        e.letters[e.length] = fold[c];
        // Cleared here because parse_line resets only the length, and a reused Line may still hold
        // an earlier word's points.
        e.points[e.length] = 0;
        ++e.length;
    }
    line.kind = LineKind::word;
}

std::size_t next_line(const uint8_t* text, std::size_t end, std::size_t offset, std::size_t& start,
                      std::size_t& size) {
    // start == end tells the caller that the text is done; size 0 alone does not, since a blank
    // line has it too.
    if (offset >= end || text[offset] == end_of_file) {
        start = end;
        size = 0;
        return end;
    }
    std::size_t at = offset;
    while (at < end && text[at] != line_feed && text[at] != end_of_file) {
        ++at;
    }
    start = offset;
    size = at - offset;
    if (size > 0 && text[at - 1] == carriage_return) {
        --size;
    }
    // A Ctrl-Z is not stepped over, so the next call stops on it again.
    return at < end && text[at] == line_feed ? at + 1 : at;
}

const char* describe(LineError error) {
    switch (error) {
    case LineError::none: return "no error";
    case LineError::point_at_edge: return "a hyphen at the start or end of the word";
    case LineError::double_point: return "two hyphens in a row";
    case LineError::two_words: return "more than one word on the line";
    case LineError::control: return "a control character in the word";
    case LineError::too_long: return "a word longer than 49 characters";
    }
    return "malformed";
}

bool match(const Exception& exception, const uint8_t* word, std::size_t length, const uint8_t* fold,
           uint8_t* points) {
    if (length != exception.length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (fold[word[i]] != exception.letters[i]) {
            return false;
        }
    }
    // Copied only after the whole word has matched, so a mismatch leaves the caller's points
    // untouched.
    for (std::size_t i = 0; i < length; ++i) {
        points[i] = exception.points[i];
    }
    return true;
}

}  // namespace exceptions
