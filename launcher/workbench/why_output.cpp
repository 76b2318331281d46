// An explanation as text or JSON (see why_output.h).
#include "launcher/workbench/why_output.h"

#include <algorithm>

#include "host/iconv_text.h"
#include "launcher/batch/results.h"

namespace launcher::workbench {

namespace {

// Turns one explained word into output, either as text lines for a reader or as a single JSON
// object. Both forms read the finished Explanation and the Workbench without changing them, and
// both use a Grid to turn byte offsets of the walk into character columns. The text form prints
// the settings first, then a small table for each step of the walk, then the points and a sentence
// for each noted gap. The JSON form gives the same walk with fewer omissions, since it also lists
// passed-over matches that change nothing.
constexpr std::size_t indent = 2;
constexpr std::size_t shortest_label = 14;  // "  plain Liang" and a blank
constexpr std::size_t context = 10;         // characters either side of a point in its note
constexpr const char* ellipsis = "\xE2\x80\xA6";
// The legend line in why_lines spells this mark out as a literal "x:", so the two have to change
// together.
constexpr char passed_mark = 'x';

// Pattern bytes are in the file's own encoding while the output is UTF-8. When the conversion
// fails the bytes are returned unconverted, so a label is still printed.
std::string pattern_text(const Workbench& bench, const std::string& bytes) {
    if (bench.set.utf8) {
        return bytes;
    }
    std::string out;
    return host::iconv_text("UTF-8", bench.set.encoding, bytes, out) ? out : bytes;
}

// Counts characters by skipping UTF-8 continuation bytes (10xxxxxx). The ellipsis, for example, is
// three bytes but counts as 1, which keeps widths right where size() would not.
std::size_t glyphs(const std::string& utf8) {
    std::size_t n = 0;
    for (char c : utf8) {
        n += (static_cast<uint8_t>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

// Width is in characters, not bytes. Text already at or over the width comes back unchanged, never
// cut, so a caller that needs columns to line up must shorten it first.
std::string padded(std::string text, std::size_t width) {
    const std::size_t n = glyphs(text);
    if (n < width) {
        text.append(width - n, ' ');
    }
    return text;
}

// The characters of the word as the patterns saw it, one cell each.
std::vector<std::string> word_cells(const Workbench& bench, const Explanation& e) {
    // e.received holds code page bytes, one for each character, so each byte makes one cell
    // whatever its length in UTF-8. Folding comes before the conversion because bench.fold is
    // indexed by the code page byte.
    std::vector<std::string> cells;
    for (char c : e.received) {
        const auto folded = static_cast<char>(bench.fold[static_cast<uint8_t>(c)]);
        cells.push_back(host::code_page_to_utf8(std::string(1, folded), *bench.page));
    }
    return cells;
}

// Lays rows under the word so that a digit or mark stands beneath the character it follows. Column
// 0 is the leading dot, character i (from 0) is column i + 1, and the last column is the closing
// dot. It holds references to the bench and the explanation, so it must not outlive either.
struct Grid {
    const Workbench& bench;
    const Explanation& e;
    std::size_t label_width;
    std::vector<std::string> cells;  // the word's characters

    std::size_t columns() const { return cells.size() + 2; }

    // The column of the gap before text[t] of a step's ".part."; npos when
    // it lies inside a character or beyond the word.
    std::size_t column(const host::walk::Step& step, std::size_t t) const {
        // The part is seen with a dot at each end, so its text is two longer than the part. The
        // gap before the leading dot (t = 0) has no column, and neither has anything past the
        // closing dot.
        const std::size_t text_size = step.length + 2;
        if (t == 0 || t >= text_size) {
            return std::string::npos;
        }
        // The gap before the part's first letter has no byte of the part in front of it, and from
        // + t - 2 would wrap below zero for a part at byte 0. The character index of the first
        // letter is already the column of whatever stands before it: 0, the leading dot, for a
        // part at the word's start, or 4, the fourth character, when four come before the part.
        if (t == 1) {
            return host::walk::character_at(bench.set, e.encoded, step.from);
        }
        // b is the byte just before the gap. In UTF-8 the gap counts only if b ends its character.
        // With "é" (two bytes) opening a part at byte 0, t = 2 gives b = 0, whose next byte is a
        // continuation, so npos; t = 3 gives b = 1 and column 1, under the "é".
        const std::size_t b = step.from + t - 2;
        const bool last = b + 1 >= e.encoded.size() || !bench.set.utf8 ||
                          (static_cast<uint8_t>(e.encoded[b + 1]) & 0xC0) != 0x80;
        if (!last) {
            return std::string::npos;
        }
        return host::walk::character_at(bench.set, e.encoded, b) + 1;
    }

    // Each cell must be empty or one character wide, or the cells after it shift against the other
    // rows. Trailing blanks are stripped, so rows differ in length but still line up from the
    // left.
    std::string row(const std::string& label, const std::vector<std::string>& grid) const {
        std::string line(indent, ' ');
        line += padded(label, label_width);
        for (const std::string& cell : grid) {
            line += cell.empty() ? " " : cell;
        }
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        return line;
    }

    std::vector<std::string> word_row() const {
        std::vector<std::string> grid(columns());
        grid.front() = ".";
        grid.back() = ".";
        std::copy(cells.begin(), cells.end(), grid.begin() + 1);
        return grid;
    }

    // values[i] is the digit after byte i of the part, which is the gap before text[i + 2] once
    // the leading dot is counted. The loop stops one short of the part's length because the gap
    // after its last byte is not an inner one; writing the test as i + 1 < length also keeps an
    // empty part from wrapping.
    std::vector<std::string> digits_row(const host::walk::Step& step,
                                        const std::vector<uint8_t>& values) const {
        std::vector<std::string> grid(columns());
        for (std::size_t i = 0; i + 1 < step.length; ++i) {
            const std::size_t col = column(step, i + 2);
            if (col != std::string::npos && col < grid.size()) {
                grid[col] = std::string(1, static_cast<char>('0' + values[i]));
            }
        }
        return grid;
    }

    // digits[k] belongs to the gap before the pattern's k-th byte, so it lies at m.start + k in
    // the dotted part. Unlike digits_row this can reach the gaps at the part's two edges. Zeros
    // are printed too, which shows how far the pattern stretches.
    std::vector<std::string> match_row(const host::walk::Step& step, const host::walk::Pattern& p,
                                       const host::walk::Match& m) const {
        std::vector<std::string> grid(columns());
        for (std::size_t k = 0; k < p.digits.size(); ++k) {
            const std::size_t col = column(step, m.start + k);
            if (col != std::string::npos && col < grid.size()) {
                grid[col] = std::string(1, static_cast<char>('0' + p.digits[k]));
            }
        }
        return grid;
    }
};

// Levels count from 0 in the walk and from 1 in the output. The part is named only when the step
// covers less than the whole word, and a step without matches ends here with no word about
// splitting.
std::string level_heading(const Workbench& bench, const Explanation& e, const host::walk::Step& step) {
    const host::walk::Level& level = bench.set.levels[step.level];
    std::string text =
        "level " + std::to_string(step.level + 1) + " of " + std::to_string(bench.set.levels.size());
    if (level.built_in) {
        text += " (libhyphen's own: hyphens and apostrophes)";
    }
    if (step.length != e.encoded.size()) {
        text += ", part " + pattern_text(bench, e.encoded.substr(step.from, step.length));
    }
    if (step.matches.empty()) {
        return text + ": no pattern matches";
    }
    if (step.splits) {
        text += ": its odd digits split the word";
    }
    return text;
}

// Builds the sentence in up to three pieces: what became of the gap, where plain Liang differs,
// and what a non-standard pattern would write. The note's patterns, passed_pattern and hiding are
// used as stored, without pattern_text.
std::string fate_text(const PointNote& note) {
    std::string text;
    switch (note.fate) {
    case Fate::usable: text = "usable"; break;
    case Fate::too_near_start: text = "suppressed (~), too near the start: " + note.detail; break;
    case Fate::too_near_end: text = "suppressed (~), too near the end: " + note.detail; break;
    case Fate::compound_left: text = "removed by " + note.detail + " (too near a part's start)"; break;
    case Fate::compound_right: text = "removed by " + note.detail + " (too near a part's end)"; break;
    case Fate::nohyphen: text = "removed by " + note.detail + " (beside it)"; break;
    case Fate::beside_separator: text = "removed: beside an apostrophe or a hyphen"; break;
    case Fate::before_cut: text = "removed: " + note.detail; break;
    case Fate::exception_point: text = "usable, from the exception at " + note.detail; break;
    case Fate::exception_none: text = "none: the exception at " + note.detail + " has no point here"; break;
    case Fate::no_point: text = "no point"; break;
    }
    if (note.passed_over) {
        text += "; plain Liang has " + std::to_string(note.liang_digit);
        if (!note.passed_pattern.empty()) {
            text += " from " + note.passed_pattern + ", which libhyphen passes over in state \"" +
                    note.hiding + "\"";
        }
    }
    // A '/' in a pattern starts its replacement, and the part up to the first comma is the text to
    // write: "a1b/x=y,1,2" yields "x=y". Only the first such pattern is reported, so a gap gets
    // the remark once.
    for (const std::string& p : note.patterns) {
        if (p.find('/') != std::string::npos) {
            const std::string replacement = p.substr(p.find('/') + 1);
            text += "; non-standard: libhyphen would write " + replacement.substr(0, replacement.find(',')) +
                    " there, the program marks the point only";
            break;
        }
    }
    return text;
}

// Text on lines of at most text_width, broken at spaces, the later lines
// indented by hang.
void wrapped(std::vector<std::string>& lines, std::string text, std::size_t hang) {
    // Each pass moves one line's worth out of text. Since a cut lies beyond hang, the remainder
    // with its new indent is shorter than before, and the loop ends.
    while (glyphs(text) > text_width) {
        // the last space that leaves the line short enough
        std::size_t cut = std::string::npos;
        std::size_t count = 0;
        for (std::size_t i = 0; i < text.size() && count <= text_width; ++i) {
            // A space inside the hanging indent is no place to break: it would give a blank line
            // and leave the text as long as it was. Taking only the first space of a run keeps
            // lines from ending in blanks, and i > hang also makes text[i - 1] valid.
            if (text[i] == ' ' && i > hang && text[i - 1] != ' ') {
                cut = i;
            }
            count += (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80 ? 1 : 0;
        }
        // With no space to break at, such as in one very long name, the text goes out whole and
        // wider than text_width rather than being split inside a word.
        if (cut == std::string::npos) {
            break;
        }
        lines.push_back(text.substr(0, cut));
        text = std::string(hang, ' ') + text.substr(cut + 1);
    }
    lines.push_back(text);
}

// Whether a passed-over match would have raised a digit: only those are
// worth a row (a file whose states carry their tails' digits loses none).
bool loses_something(const host::walk::Step& step, const host::walk::Pattern& p, const host::walk::Match& m) {
    // Compares each digit of the match with the winning one in the same gap, skipping gaps at the
    // part's edges, which have no entry in step.applied. A digit equal to the winner changes
    // nothing: a 2 over an applied 2 is no loss, a 3 over it is.
    for (std::size_t k = 0; k < p.digits.size(); ++k) {
        const std::size_t t = m.start + k;
        if (t >= 2 && t - 2 + 1 < step.length && p.digits[k] > step.applied[t - 2]) {
            return true;
        }
    }
    return false;
}

// Shows the gap as '|' among its neighbours, with an ellipsis on each side where cells were left
// out. In a word of 20 characters with after = 12, cells 2 to 19 are shown, with an ellipsis in
// front only; a short word appears whole, as in "hy|phen".
std::string around(const std::vector<std::string>& cells, std::size_t after) {
    std::string text;
    const std::size_t from = after > context ? after - context : 0;
    const std::size_t to = std::min(cells.size(), after + context);
    if (from > 0) {
        text += ellipsis;
    }
    for (std::size_t i = from; i < to; ++i) {
        if (i == after) {
            text += '|';
        }
        text += cells[i];
    }
    if (to < cells.size()) {
        text += ellipsis;
    }
    return text;
}

// Entry i stands for the gap after character i, so the number written is i + 1, the count of
// characters before the gap. {false, true, false} becomes [2]. This is the same counting as
// PointNote::after.
std::string points_list(const std::vector<bool>& points) {
    std::string out = "[";
    bool first = true;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i]) {
            out += (first ? "" : ",") + std::to_string(i + 1);
            first = false;
        }
    }
    return out + "]";
}

// The values hold one digit for each byte gap. Those inside a multi-byte character are skipped, so
// the list lines up with characters and may be shorter than the part's byte length minus one.
std::string digits_list(const Grid& grid, const host::walk::Step& step, const std::vector<uint8_t>& values) {
    // one digit per character gap inside the part
    std::string out = "[";
    bool first = true;
    for (std::size_t i = 0; i + 1 < step.length; ++i) {
        if (grid.column(step, i + 2) == std::string::npos) {
            continue;
        }
        out += (first ? "" : ",") + std::to_string(values[i]);
        first = false;
    }
    return out + "]";
}

}  // namespace

// Joins the same cells the grid prints, so this text matches the word row of the tables character
// for character.
std::string folded_text(const Workbench& bench, const Explanation& e) {
    std::string out;
    for (const std::string& c : word_cells(bench, e)) {
        out += c;
    }
    return out;
}

// The general lines come first and most of them appear only when they apply; the tables, the
// points row and the notes follow. Prose goes through wrapped, but grid rows are pushed directly,
// because breaking them at spaces would destroy their columns.
std::vector<std::string> why_lines(const Workbench& bench, const Explanation& e) {
    std::vector<std::string> lines;
    wrapped(lines, e.word + "  " + e.shown, 4);
    wrapped(lines, "  patterns " + bench.patterns_name + " (" + bench.set.encoding + ")", 4);
    wrapped(lines,
            "  limits: " + std::to_string(bench.before.value) + " before a point (" + bench.before.from +
                "), " + std::to_string(bench.after.value) + " after (" + bench.after.from +
                "), shortest word " + std::to_string(bench.min_word_length),
            4);
    if (!e.dropped.empty()) {
        wrapped(lines,
                "  the field does not take " + e.dropped + ": the word is " +
                    host::code_page_to_utf8(e.received, *bench.page),
                4);
    }
    if (!e.encodable && !e.received.empty()) {
        wrapped(lines, "  a character of the word has no form in the patterns' encoding: no patterns apply",
                4);
    }
    // Testing encodable here keeps this reason apart from the one above: a word that cannot be
    // encoded also has to be told why it got nothing, but not with the message about length.
    if (e.result == WordResult::no_result && e.encodable) {
        wrapped(lines, "  the word with its marks would not fit the module's 50-byte result", 4);
    }
    if (e.result == WordResult::too_short) {
        wrapped(lines, "  shorter than the resident's min_word_length: the program does not hyphenate it", 4);
    }
    if (e.whole_exception != nullptr) {
        wrapped(lines,
                "  the word is an exception (" + e.whole_exception->file + ":" +
                    std::to_string(e.whole_exception->line) + "): its points are the exception's",
                4);
    }
    if (!e.agrees) {
        wrapped(lines,
                "  THE WALK AND LIBHYPHEN DIFFER: libhyphen's points are " +
                    marked_form(bench, e.received, e.libhyphen_points) + ", the walk's " +
                    marked_form(bench, e.received, e.walk_points),
                4);
    }
    // The width starts at the shortest label and grows to the longest pattern among all matches,
    // plus 3: two for the mark column and one blank before the grid. One width serves every step,
    // so all tables and the points row share the same columns.
    Grid grid{bench, e, shortest_label, word_cells(bench, e)};
    for (const host::walk::Step& step : e.walk.steps) {
        for (const host::walk::Match& m : step.matches) {
            grid.label_width = std::max(
                grid.label_width,
                glyphs(pattern_text(bench, bench.set.levels[step.level].patterns[m.pattern].text)) + 3);
        }
    }
    // a word of 49 letters keeps its grid inside 80 columns; a longer label is cut
    grid.label_width = std::min(grid.label_width, text_width - indent - grid.columns());
    bool any_passed = false;
    for (const host::walk::Step& step : e.walk.steps) {
        lines.push_back("  " + level_heading(bench, e, step));
        // Without matches the heading has already said so, and a table would hold no pattern rows.
        if (step.matches.empty()) {
            continue;
        }
        const host::walk::Level& level = bench.set.levels[step.level];
        lines.push_back(grid.row("", grid.word_row()));
        for (const host::walk::Match& m : step.matches) {
            const host::walk::Pattern& p = level.patterns[m.pattern];
            // A passed-over match gets a row only if it would have raised a digit. The listing of
            // states further down repeats this test and must stay the same, or rows marked x and
            // their explanations would no longer pair up.
            if (!m.applied && !loses_something(step, p, m)) {
                continue;
            }
            std::string label =
                (m.applied ? "  " : std::string(1, passed_mark) + " ") + pattern_text(bench, p.text);
            // The extra 1 is the blank that separates the label from the grid.
            if (glyphs(label) + 1 > grid.label_width) {
                label = label.substr(0, grid.label_width - 2) + ellipsis;
            }
            // Set only for rows really printed, so the legend for x does not appear when every
            // passed-over match was left out.
            any_passed = any_passed || !m.applied;
            lines.push_back(grid.row(label, grid.match_row(step, p, m)));
        }
        lines.push_back(grid.row("  winning", grid.digits_row(step, step.applied)));
        // The plain Liang row is worth printing only where it differs from the winning row; when
        // it is absent the two are the same.
        if (step.liang != step.applied) {
            lines.push_back(grid.row("  plain Liang", grid.digits_row(step, step.liang)));
        }
    }
    if (any_passed) {
        wrapped(lines, "  x: passed over by libhyphen, whose automaton is in a longer state there", 5);
        // A second run over the steps names the state behind each x row. These lines can be long
        // and would not fit beside the grid, so they follow all the tables.
        for (const host::walk::Step& step : e.walk.steps) {
            for (const host::walk::Match& m : step.matches) {
                const host::walk::Pattern& p = bench.set.levels[step.level].patterns[m.pattern];
                if (!m.applied && loses_something(step, p, m)) {
                    wrapped(lines,
                            "     " + pattern_text(bench, p.text) + " in state \"" +
                                pattern_text(bench, m.hiding) + "\"",
                            7);
                }
            }
        }
    }
    if (!e.received.empty()) {
        // The point after character i goes to column i + 1, under that character, where the digit
        // that gave it stands in the rows above. This relies on e.points having no more entries
        // than the word has characters, and on e.usable being as long as e.points.
        std::vector<std::string> marks(grid.columns());
        for (std::size_t i = 0; i < e.points.size(); ++i) {
            if (e.points[i]) {
                marks[i + 1] = e.usable[i] ? "-" : "~";
            }
        }
        lines.push_back(grid.row("points", marks));
    }
    for (const PointNote& note : e.notes) {
        std::string text =
            "  after " + std::to_string(note.after) + "  " + around(grid.cells, note.after) + "  ";
        // A note from an exception can have digit 0 and no patterns; the number is then left out,
        // since no digit decided the gap. A 0 is still written when patterns are listed for it.
        if (note.digit > 0 || !note.patterns.empty()) {
            text += std::to_string(note.digit);
            if (!note.patterns.empty()) {
                text += " from";
                for (std::size_t i = 0; i < note.patterns.size(); ++i) {
                    text += (i == 0 ? " " : ", ") + note.patterns[i];
                }
            }
            text += ": ";
        }
        wrapped(lines, text + fate_text(note), 6);
    }
    return lines;
}

// Written by hand as one line. Text values must pass through json_string, which supplies the
// quotes as well, while numbers, booleans and null are appended bare. Keys that may be absent are
// "state", "replacement" and its two numbers, "detail" and the plain Liang group.
std::string why_json(const Workbench& bench, const Explanation& e) {
    // Needed only for column(), through digits_list; no row is drawn, so the label width given
    // here has no effect.
    Grid grid{bench, e, shortest_label, word_cells(bench, e)};
    const char* result = e.result == WordResult::hyphenated  ? "hyphenated"
                         : e.result == WordResult::too_short ? "too short"
                                                             : "no result";
    std::string out = "{\"word\":" + json_string(e.word);
    out += ",\"received\":" + json_string(host::code_page_to_utf8(e.received, *bench.page));
    out += ",\"dropped\":" + json_string(e.dropped);
    out += ",\"shown\":" + json_string(e.shown);
    out += ",\"result\":" + json_string(result);
    out += ",\"patterns\":" + json_string(bench.patterns_name);
    out += ",\"limits\":{\"min_before_hyphen\":{\"value\":" + std::to_string(bench.before.value) +
           ",\"from\":" + json_string(bench.before.from) +
           "},\"min_after_hyphen\":{\"value\":" + std::to_string(bench.after.value) +
           ",\"from\":" + json_string(bench.after.from) +
           "},\"min_word_length\":" + std::to_string(bench.min_word_length) + "}";
    out += ",\"exception\":";
    if (e.whole_exception != nullptr) {
        out += "{\"file\":" + json_string(e.whole_exception->file) +
               ",\"line\":" + std::to_string(e.whole_exception->line) + "}";
    } else {
        out += "null";
    }
    out += ",\"steps\":[";
    for (std::size_t s = 0; s < e.walk.steps.size(); ++s) {
        const host::walk::Step& step = e.walk.steps[s];
        const host::walk::Level& level = bench.set.levels[step.level];
        // The step's offsets are bytes and the output counts characters. The end is found from the
        // part's last byte, then one is added: a part of three two-byte characters at the word's
        // start has its last byte at 5, in character 2, giving a length of 3. This counts on the
        // step covering at least one byte.
        const std::size_t from = host::walk::character_at(bench.set, e.encoded, step.from);
        const std::size_t to =
            host::walk::character_at(bench.set, e.encoded, step.from + step.length - 1) + 1;
        out += s == 0 ? "" : ",";
        out += "{\"level\":" + std::to_string(step.level + 1) +
               ",\"built_in\":" + (level.built_in ? "true" : "false");
        out += ",\"from\":" + std::to_string(from) + ",\"length\":" + std::to_string(to - from);
        out += ",\"depth\":" + std::to_string(step.depth) + ",\"splits\":" + (step.splits ? "true" : "false");
        out += ",\"matches\":[";
        // Every match is listed, including passed-over ones that why_lines leaves out because they
        // would raise nothing. A reader of the JSON can tell them by "applied" being false.
        for (std::size_t i = 0; i < step.matches.size(); ++i) {
            const host::walk::Match& m = step.matches[i];
            const host::walk::Pattern& p = level.patterns[m.pattern];
            out += i == 0 ? "" : ",";
            out += "{\"pattern\":" + json_string(pattern_text(bench, p.text)) +
                   ",\"line\":" + std::to_string(p.line);
            // where its first letter lies, counted in characters of the word (-1: the edge before it)
            const long at = static_cast<long>(from) + static_cast<long>(m.start) - 1;
            out += ",\"at\":" + std::to_string(at) + ",\"digits\":[";
            for (std::size_t k = 0; k < p.digits.size(); ++k) {
                out += (k == 0 ? "" : ",") + std::to_string(p.digits[k]);
            }
            out += "],\"applied\":";
            out += m.applied ? "true" : "false";
            // Only a passed-over match has a longer state to blame, so "state" goes with
            // "applied":false.
            if (!m.applied) {
                out += ",\"state\":" + json_string(pattern_text(bench, m.hiding));
            }
            if (!p.replacement.empty()) {
                out += ",\"replacement\":" + json_string(pattern_text(bench, p.replacement)) +
                       ",\"replace_from\":" + std::to_string(p.replace_from) +
                       ",\"replace_count\":" + std::to_string(p.replace_count);
            }
            out += "}";
        }
        out += "],\"digits\":" + digits_list(grid, step, step.applied);
        out += ",\"liang\":" + digits_list(grid, step, step.liang) + "}";
    }
    // Despite its key this array holds the notes, which also cover gaps that ended without a
    // point; "fate" tells them apart. The plain lists of shown and suppressed points follow it.
    out += "],\"points\":[";
    for (std::size_t i = 0; i < e.notes.size(); ++i) {
        const PointNote& note = e.notes[i];
        out += i == 0 ? "" : ",";
        out += "{\"after\":" + std::to_string(note.after) + ",\"digit\":" + std::to_string(note.digit);
        out += ",\"patterns\":[";
        for (std::size_t k = 0; k < note.patterns.size(); ++k) {
            out += (k == 0 ? "" : ",") + json_string(note.patterns[k]);
        }
        out += "],\"fate\":" + json_string(fate_name(note.fate));
        if (!note.detail.empty()) {
            out += ",\"detail\":" + json_string(note.detail);
        }
        // Here the pattern and state are written even when empty, whereas fate_text leaves them
        // out of its sentence.
        if (note.passed_over) {
            out += ",\"liang_digit\":" + std::to_string(note.liang_digit) +
                   ",\"passed_over\":" + json_string(note.passed_pattern) +
                   ",\"state\":" + json_string(note.hiding);
        }
        out += "}";
    }
    // A suppressed point is one the module gives but the program does not show as '-'. With points
    // after 2 and 5 and only 2 usable, the output has "usable":[2] and "suppressed":[5], so the
    // two lists do not overlap.
    std::vector<bool> suppressed(e.points.size());
    for (std::size_t i = 0; i < e.points.size(); ++i) {
        suppressed[i] = e.points[i] && !e.usable[i];
    }
    out += "],\"usable\":" + points_list(e.usable) + ",\"suppressed\":" + points_list(suppressed);
    // Both sets of points are written even when they agree, while the text form mentions them only
    // on a difference.
    out += ",\"libhyphen\":{\"agrees\":" + std::string(e.agrees ? "true" : "false") +
           ",\"points\":" + points_list(e.libhyphen_points) +
           ",\"walk_points\":" + points_list(e.walk_points) + "}}";
    return out;
}

}  // namespace launcher::workbench
