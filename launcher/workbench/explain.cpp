// The explanation of a word's points (see explain.h).
#include "launcher/workbench/explain.h"

#include <cstdio>
#include <cstring>

#include "components/module/pattern_file.h"
#include "contracts/module.h"
#include "host/iconv_text.h"
#include "host/read_fd.h"
#include "launcher/languages/languages.h"
#include "launcher/launcher.h"
#include "launcher/shared/exit_status.h"
#include "vpc/dos_files.h"
#include "vpc/dos_names.h"
#include "vpc/machine.h"

namespace launcher::workbench {

namespace {

constexpr uint8_t apostrophe = '\'';
constexpr uint8_t hyphen = '-';
constexpr std::size_t image_pattern_path = 8;  // where the module image names its pattern file
// An image that is not read whole within this size is refused, not cut short.
constexpr std::size_t image_limit = 8192;
// Characters, one mark for a point and the terminator share these 50 bytes, which leaves 49 for
// characters and marks together.
constexpr std::size_t result_buffer = 50;  // the module's result, with its terminator
// the module takes the resident's limits after the program has set them to
// its working values
constexpr int module_limit = 1;

// Takes a byte of the code page, as in the received word, not a byte of the patterns' encoding.
// The same test bars gaps and cuts a word into parts in explain, so the two stay in step.
bool separates_parts(uint8_t c) { return c == apostrophe || c == hyphen; }

// The pattern file the drive's module image names.
bool image_pattern_name(const vpc::Machine& machine, std::string& name, std::string& error) {
    vpc::HostFd image;
    std::string host_path;
    if (vpc::open_dos_name(machine, contracts::module::module_path, image, host_path) != 0) {
        error = std::string("the drive has no ") + contracts::module::module_path;
        return false;
    }
    std::string bytes;
    int read_error = 0;
    // The size must exceed the offset of the name, so that the search and the substr below start
    // on a byte that exists.
    if (host::read_to_end(image.get(), bytes, read_error, image_limit) != host::ReadEnd::whole ||
        bytes.size() <= image_pattern_path) {
        error = std::string(contracts::module::module_path) + ": cannot be read";
        return false;
    }
    // The name runs to the first zero byte, or to the end of the image when there is none. A zero
    // at byte 13 gives the five characters from 8 to 12.
    const std::size_t end = bytes.find('\0', image_pattern_path);
    name = bytes.substr(image_pattern_path,
                        end == std::string::npos ? std::string::npos : end - image_pattern_path);
    return true;
}

// Tells a path from a language name: a slash anywhere, or something before a lower-case ".dic".
// "de.dic" is a file, while "de" and a bare ".dic" are looked up as languages.
bool names_a_file(const std::string& choice) {
    return choice.find('/') != std::string::npos ||
           (choice.size() > 4 && choice.compare(choice.size() - 4, 4, ".dic") == 0);
}

// Only the option's name is folded, and only its ASCII letters, so the field must be passed in
// lower case. Comparing the lengths first keeps field[i] inside the string.
bool has_field(const Options& o, const char* field) {
    for (const auto& [name, value] : o.resident_fields) {
        if (name.size() == std::strlen(field)) {
            bool same = true;
            for (std::size_t i = 0; i < name.size(); ++i) {
                const char c =
                    name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
                same = same && c == field[i];
            }
            if (same) {
                return true;
            }
        }
    }
    return false;
}

// The value arrives already settled; this only works out which source to credit for it. The order
// is the precedence: a --resident field hides what the dictionary declares, and a declared limit
// of 0 or less counts as not declared. With a language and LEFTHYPHENMIN 2 the text is "the
// dictionary's LEFTHYPHENMIN", but "--resident" once the option names the field.
LimitSource limit_source(const Options& o, const char* field, int value, bool language, int declared,
                         const char* keyword) {
    LimitSource s;
    s.value = value;
    if (has_field(o, field)) {
        s.from = "--resident";
    } else if (language && declared > 0) {
        s.from = std::string("the dictionary's ") + keyword;
    } else if (language) {
        s.from = "the language's default";
    } else {
        s.from = "the resident's default";
    }
    return s;
}

}  // namespace

const char* fate_name(Fate fate) {
    switch (fate) {
    case Fate::usable: return "usable";
    case Fate::too_near_start: return "too near the start";
    case Fate::too_near_end: return "too near the end";
    case Fate::compound_left: return "compound left limit";
    case Fate::compound_right: return "compound right limit";
    case Fate::nohyphen: return "nohyphen";
    case Fate::before_cut: return "before a part's last character";
    case Fate::beside_separator: return "beside a separator";
    case Fate::exception_point: return "exception";
    case Fate::exception_none: return "no point in the exception";
    case Fate::no_point: return "no point";
    }
    return "";
}

// Fills the bench from one pattern file and returns 0, or an exit status with the reason in error;
// after a failure the bench may be partly filled. An empty patterns means the setup's own choice,
// and other text is the file or language to compare with. The setup is taken by value, so it can
// be altered here without assigning to the caller's object.
int open_workbench(const Options& o, LanguageSetup setup, const std::string& patterns, Workbench& bench,
                   std::string& error) {
    vpc::MachineOptions machine_options;
    machine_options.code_page = setup.page->number;
    vpc::Machine machine(machine_options);
    const std::string drive = o.drive.empty() ? default_drive() : o.drive;
    if (!vpc::mount_drive(machine, drive, error)) {
        error = (o.drive.empty() ? "the bundled drive " : "--drive ") + drive + ": not a usable directory";
        return status::no_input;
    }
    // Must stay ahead of the lines that copy the exceptions and their origins into the bench, or
    // changes made to the setup here would not reach it.
    if (const int failed = read_drive_exceptions(machine, setup, error); failed != 0) {
        return failed;
    }
    // the language's file as the launcher read it, once; another to compare
    // with is read here, once too
    std::string path = setup.module.patterns;
    const std::string* read = setup.module.pattern_bytes.get();
    // Chosen means that the language or --compare picked the file, which is then read by its path.
    // Otherwise the module image on the drive names it, and it is read through the machine.
    bool chosen = read != nullptr;
    if (!patterns.empty()) {
        chosen = true;
        // Drops the language's bytes that were already read; otherwise they would be taken below
        // in place of the file to compare with.
        read = nullptr;
        path = patterns;
        // A choice that names a file stays as the path. Another must be found among the installed
        // patterns, and a failed lookup is a usage error, not a missing input.
        if (!names_a_file(patterns) && !find_language(installed_patterns, patterns, path, error)) {
            error = "--compare " + patterns + ": " + error;
            return status::usage;
        }
    }
    if (!chosen && !image_pattern_name(machine, path, error)) {
        return status::no_input;
    }
    std::string why;
    if (read != nullptr) {
        bench.bytes = *read;
    } else if (chosen ? !components::read_chosen_pattern_file(path, bench.bytes, why)
                      : !components::read_pattern_file(machine, path, bench.bytes, why)) {
        error = path + ": " + why;
        return status::no_input;
    }
    // libhyphen loads from the same bytes that the walk and the declared limits are read from, so
    // the three cannot differ through a file changed between readings. A stream that fails to open
    // leaves the dictionary unset and ends in the error below.
    FILE* in = fmemopen(bench.bytes.data(), bench.bytes.size(), "r");
    if (in != nullptr) {
        bench.dict.reset(hnj_hyphen_load_file(in));
        std::fclose(in);
    }
    if (!bench.dict) {
        error = path + ": libhyphen cannot read it";
        return status::no_input;
    }
    bench.patterns_name = path;
    bench.set = host::walk::read_patterns(bench.bytes);
    bench.page = setup.page;
    bench.fold = host::fold_table(*setup.page);
    bench.declared = components::declared_limits(bench.bytes);
    // Two hyphenators are prepared alike over one dictionary, which the bench owns. They differ
    // only in the exceptions, given to the module's one alone, so that explain can ask the other
    // for the points of the patterns by themselves.
    components::prepare_hyphenator(bench.module, bench.dict.get(), *setup.page, bench.declared);
    components::prepare_hyphenator(bench.libhyphen, bench.dict.get(), *setup.page, bench.declared);
    components::take_pattern_letters(bench.module, bench.bytes);
    components::take_pattern_letters(bench.libhyphen, bench.bytes);
    bench.module.exceptions = setup.module.exceptions;
    bench.origins = setup.exception_origins;
    const components::ResidentSettings& r = setup.resident;
    bench.characters = setup.word_characters;
    bench.min_word_length = r.min_word_length;
    const bool language = !setup.module.patterns.empty();
    bench.before = limit_source(o, "min_before_hyphen", r.min_before_hyphen, language, bench.declared.left,
                                "LEFTHYPHENMIN");
    bench.after = limit_source(o, "min_after_hyphen", r.min_after_hyphen, language, bench.declared.right,
                               "RIGHTHYPHENMIN");
    return 0;
}

namespace {

std::string utf8_of(const Workbench& bench, const std::string& pattern_bytes) {
    if (bench.set.utf8) {
        return pattern_bytes;
    }
    std::string out;
    // Bytes that cannot be converted are shown as they are, so a pattern is not lost from the
    // explanation.
    return host::iconv_text("UTF-8", bench.set.encoding, pattern_bytes, out) ? out : pattern_bytes;
}

// The byte of the encoded word at which character c ends.
std::vector<std::size_t> last_bytes(const Workbench& bench, const std::string& encoded) {
    std::vector<std::size_t> last;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // In UTF-8 a character ends where the next byte is not a continuation byte (10xxxxxx); in
        // other encodings each byte is a character. The bytes 66 C3 BC 72 give 0, 2, 3, so
        // character 1 ends at byte 2.
        if (i + 1 == encoded.size() || !bench.set.utf8 ||
            (static_cast<uint8_t>(encoded[i + 1]) & 0xC0) != 0x80) {
            last.push_back(i);
        }
    }
    return last;
}

// The digit a match gives the gap after the word's byte b, -1 when it
// does not reach it.
int match_digit(const host::walk::Level& level, const host::walk::Step& step, const host::walk::Match& m,
                std::size_t b) {
    // The caller must have checked that b is not before the step's start, since the subtraction is
    // unsigned. With from 0 and b 2, t is 4: a match starting at 3 gives its digits[1], and one
    // starting at 5 does not reach the gap. Testing t against the start first keeps the second
    // subtraction from wrapping.
    const std::size_t t = b - step.from + 2;
    const host::walk::Pattern& p = level.patterns[m.pattern];
    if (t < m.start || t - m.start >= p.digits.size()) {
        return -1;
    }
    return p.digits[t - m.start];
}

// Fills the note with the patterns behind the digit of the gap after byte b, and with the digit
// plain Liang would have given where that changes the answer. The note stays as it was when no
// step has the gap with this value.
void describe_patterns(const Workbench& bench, const host::walk::WordWalk& walk, std::size_t b, int value,
                       PointNote& note) {
    // the deepest step that decides the gap: the last one in which it is an inner gap with that value
    for (std::size_t s = walk.steps.size(); s-- > 0;) {
        const host::walk::Step& step = walk.steps[s];
        // A step's last byte has no inner gap after it: from 3 with length 4 covers bytes 3 to 6
        // and the gaps after 3, 4 and 5. These range tests must come before applied is indexed.
        if (b < step.from || b + 1 >= step.from + step.length || step.applied[b - step.from] != value) {
            continue;
        }
        const host::walk::Level& level = bench.set.levels[step.level];
        for (const host::walk::Match& m : step.matches) {
            const int d = match_digit(level, step, m, b);
            // A match with a lower digit reached the gap but did not decide it, so it is left out.
            // A value of 0 names no pattern.
            if (m.applied && d == value && value > 0) {
                note.patterns.push_back(utf8_of(bench, level.patterns[m.pattern].text));
            }
        }
        const int liang = step.liang[b - step.from];
        // Only the parity matters, because odd digits allow a point and even ones forbid it.
        // Applied 2 against Liang's 3 is noted; applied 1 against 3 is not. The first unapplied
        // match carrying Liang's digit is named, with the pattern that hides it.
        if ((liang & 1) != (value & 1)) {
            note.passed_over = true;
            note.liang_digit = liang;
            for (const host::walk::Match& m : step.matches) {
                if (!m.applied && match_digit(level, step, m, b) == liang) {
                    note.passed_pattern = utf8_of(bench, level.patterns[m.pattern].text);
                    note.hiding = utf8_of(bench, m.hiding);
                    break;
                }
            }
        }
        return;
    }
}

// A null result has two meanings: no exception matched, or one matched whose number has no origin.
// A caller that must tell them apart has to ask the exceptions again, as explain does.
const ExceptionOrigin* find_exception(const Workbench& bench, const uint8_t* word, std::size_t length,
                                      uint8_t* found) {
    std::size_t number = 0;
    if (bench.module.exceptions == nullptr ||
        !bench.module.exceptions->find(word, length, bench.fold.data(), found, &number)) {
        return nullptr;
    }
    return number < bench.origins.size() ? &bench.origins[number] : nullptr;
}

std::string origin_text(const ExceptionOrigin* origin) {
    return origin == nullptr ? "an exception" : origin->file + ":" + std::to_string(origin->line);
}

}  // namespace

// Converts one code page byte at a time, so that index i means the same character in the word and
// in both vectors. The mark follows its character: a point at index 1 of "table" gives "ta-ble".
// Where a gap is in both vectors the hyphen wins over '~'; a null suppressed draws no '~' at all.
std::string marked_form(const Workbench& bench, const std::string& received, const std::vector<bool>& points,
                        const std::vector<bool>* suppressed) {
    std::string out;
    for (std::size_t i = 0; i < received.size(); ++i) {
        out += host::code_page_to_utf8(received.substr(i, 1), *bench.page);
        if (i < points.size() && points[i]) {
            out += '-';
        } else if (suppressed != nullptr && i < suppressed->size() && (*suppressed)[i]) {
            out += '~';
        }
    }
    return out;
}

namespace {

// The word as the field takes it: characters of the code page that are
// word characters, up to the field's length.
void take_word(const Workbench& bench, const std::string& word, std::string& received, std::string& dropped) {
    for (std::size_t at = 0; at < word.size();) {
        char32_t c = 0;
        const std::size_t length = host::decode_utf8(word, at, c);
        // A length of 0 means no character could be decoded there. One byte is then dropped and
        // reading resumes at the next, so the loop moves on through malformed text.
        const std::string text = word.substr(at, length == 0 ? 1 : length);
        at += length == 0 ? 1 : length;
        uint8_t code = 0;
        // A refused character is skipped without ending the word: what follows it is still taken
        // and closes up. Once the field is full the rest goes to dropped. The bound also keeps the
        // word within the fixed arrays of points used by outcome and explain.
        if (length != 0 && host::to_code_page(c, *bench.page, code) && code != 0 && bench.characters[code] &&
            received.size() < components::longest_word_points) {
            received.push_back(static_cast<char>(code));
        } else {
            dropped += text;
        }
    }
}

// The program's limits: a point among the first before or the last after
// characters is shown '~'.
std::vector<bool> usable_points(const Workbench& bench, const std::vector<bool>& points) {
    // The limits are compared as unsigned 16-bit numbers, so a setting of -1 counts as 65535 and
    // leaves no point usable.
    const auto before = static_cast<uint16_t>(bench.before.value);
    const auto after = static_cast<uint16_t>(bench.after.value);
    const std::size_t n = points.size();
    std::vector<bool> usable(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        // The gap after index i has i + 1 characters before it and n - 1 - i after it. With n 6,
        // before 2 and after 3, only the points at indexes 1 and 2 can be used.
        usable[i] = points[i] && i + 1 >= before && n - 1 - i >= after;
    }
    return usable;
}

// Counts all points passed in, and the callers pass them before the program's limits hide some.
// Forty characters with 9 points need exactly 50 bytes and fit; a tenth point does not.
bool fits_result(const std::vector<bool>& points) {
    std::size_t marks = 0;
    for (bool p : points) {
        marks += p ? 1 : 0;
    }
    return points.size() + marks + 1 <= result_buffer;
}

std::string shown_text(const Workbench& bench, WordResult result, const std::string& received,
                       const std::vector<bool>& points, const std::vector<bool>& usable) {
    switch (result) {
    // The usable points become hyphens; the full set goes in as the suppressed one, so the points
    // that the limits reject come out as '~'.
    case WordResult::hyphenated: return marked_form(bench, received, usable, &points);
    case WordResult::too_short: return "The word is too short.";
    case WordResult::no_result: return "No hyphenation found.";
    }
    return "";
}

}  // namespace

// Gives what the program would show for the word, asking the module's hyphenator with its
// exceptions and without tracing the reasons. A word that is too short is not hyphenated at all,
// and a result too long for the buffer counts as none.
Outcome outcome(Workbench& bench, const std::string& word) {
    Outcome o;
    take_word(bench, word, o.received, o.dropped);
    const std::size_t n = o.received.size();
    o.points.assign(n, false);
    bool found[components::longest_word_points] = {};
    // The empty word is tested by itself because a minimum length of 0 would let it through.
    if (n == 0 || n < static_cast<uint16_t>(bench.min_word_length)) {
        o.result = WordResult::too_short;
    } else if (!components::word_points(bench.module, reinterpret_cast<const uint8_t*>(o.received.data()), n,
                                        module_limit, module_limit, found)) {
        o.result = WordResult::no_result;
    } else {
        o.points.assign(found, found + n);
        if (!fits_result(o.points)) {
            o.result = WordResult::no_result;
        }
    }
    // Clears points that were found but do not fit, so the points agree with the message shown.
    if (o.result != WordResult::hyphenated) {
        o.points.assign(n, false);
    }
    o.usable = usable_points(bench, o.points);
    o.shown = shown_text(bench, o.result, o.received, o.points, o.usable);
    return o;
}

// Rebuilds the word's points step by step: it walks the patterns, checks the walk against
// libhyphen, lays the exceptions over it, then applies the program's limits and writes a note for
// the gaps that need one. If the check fails, the result comes from outcome instead, while the
// walk and the notes remain.
Explanation explain(Workbench& bench, const std::string& word) {
    Explanation e;
    e.word = word;
    take_word(bench, word, e.received, e.dropped);
    const std::size_t n = e.received.size();
    const auto* received = reinterpret_cast<const uint8_t*>(e.received.data());
    e.points.assign(n, false);
    e.usable.assign(n, false);
    // There is no early return: the walk and the notes are still made for a short word, and only
    // its result says that it is too short.
    if (n < static_cast<uint16_t>(bench.min_word_length) || n == 0) {
        e.result = WordResult::too_short;
    }
    std::string folded;
    for (std::size_t i = 0; i < n; ++i) {
        folded.push_back(static_cast<char>(bench.fold[received[i]]));
    }
    // When the word cannot be put into the patterns' encoding, the walk stays empty and only an
    // exception for the whole word can still give points.
    e.encodable = components::encode_for_patterns(
        bench.libhyphen, reinterpret_cast<const uint8_t*>(folded.data()), n, e.encoded);
    host::walk::Limits limits;
    // The walk runs with the module's limit of 1, not the resident's limits. Those come later in
    // usable_points, so a point they reject is known and shown as '~' instead of being absent.
    limits.left = module_limit;
    limits.right = module_limit;
    limits.compound_left = bench.declared.compound_left > 0 ? bench.declared.compound_left : module_limit;
    limits.compound_right = bench.declared.compound_right > 0 ? bench.declared.compound_right : module_limit;
    std::vector<bool> walked(n, false);
    std::vector<std::size_t> last;
    if (e.encodable) {
        e.walk = host::walk::walk_word(bench.set, e.encoded, limits);
        walked = host::walk::character_points(bench.set, e.walk);
        last = last_bytes(bench, e.encoded);
        walked.resize(n, false);
    }
    // the module's rule: no point beside an apostrophe or a hyphen
    std::vector<bool> beside(n, false);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // In "don't" this bars the gap after the n and the one after the apostrophe, indexes 2 and
        // 3.
        beside[i] = separates_parts(received[i]) || separates_parts(received[i + 1]);
    }
    // Kept apart from walked, because this is the set to compare with libhyphen, with the
    // separators applied but no exceptions.
    std::vector<bool> patterns = walked;
    for (std::size_t i = 0; i < n; ++i) {
        patterns[i] = patterns[i] && !beside[i];
    }
    // the check: libhyphen's own points for the patterns alone
    bool libhyphen[components::longest_word_points] = {};
    const bool libhyphen_found =
        n > 0 && components::word_points(bench.libhyphen, received, n, module_limit, module_limit, libhyphen);
    e.libhyphen_points.assign(libhyphen, libhyphen + n);
    // Both must succeed or both fail; the points are compared only when the word could be encoded.
    e.agrees = libhyphen_found == e.encodable && (!e.encodable || e.libhyphen_points == patterns);
    if (n > 0 && !e.encodable) {
        // Too short outranks no result, as it does in outcome.
        e.result = e.result == WordResult::too_short ? e.result : WordResult::no_result;
    }

    // the exceptions: the whole word's, else each part's
    uint8_t found[components::longest_word_points] = {};
    std::vector<int> exception_at(n, -1);  // -1: not from an exception; else 0 or 1
    std::vector<const ExceptionOrigin*> exception_of(n, nullptr);
    bool whole = false;
    if (n > 0) {
        std::size_t number = 0;
        whole = bench.module.exceptions != nullptr &&
                bench.module.exceptions->find(received, n, bench.fold.data(), found, &number);
        if (whole) {
            e.whole_exception = number < bench.origins.size() ? &bench.origins[number] : nullptr;
        }
    }
    if (whole) {
        for (std::size_t i = 0; i < n; ++i) {
            // An exception for the whole word settles all its gaps, so those it does not mark get
            // 0 and not -1; the patterns have no say in them. The last character has no gap after
            // it and gets 0.
            exception_at[i] = i + 1 < n && found[i] != 0 ? 1 : 0;
            exception_of[i] = e.whole_exception;
        }
        if (e.result == WordResult::no_result) {
            e.result = WordResult::hyphenated;  // the exception needs no patterns
        }
    } else if (e.encodable) {
        std::size_t start = 0;
        while (start < n) {
            std::size_t end = start;
            while (end < n && !separates_parts(received[end])) {
                ++end;
            }
            // A part that spans the whole word is skipped, since that lookup has just failed.
            // "well-known" is looked up as the characters 0 to 3 and 5 to 9, the hyphen at 4
            // belonging to neither.
            if (end > start && (start > 0 || end < n)) {
                const ExceptionOrigin* origin = find_exception(
                    bench, reinterpret_cast<const uint8_t*>(folded.data()) + start, end - start, found);
                bool matched = origin != nullptr;
                if (!matched && bench.module.exceptions != nullptr) {
                    // an exception read without an origin still counts
                    matched =
                        bench.module.exceptions->find(reinterpret_cast<const uint8_t*>(folded.data()) + start,
                                                      end - start, bench.fold.data(), found);
                }
                if (matched) {
                    // Stops before the part's last character, whose gap is beside a separator or
                    // at the end of the word, and so keeps -1.
                    for (std::size_t i = 0; i + 1 < end - start; ++i) {
                        exception_at[start + i] = found[i] != 0 ? 1 : 0;
                        exception_of[start + i] = origin;
                    }
                }
            }
            start = end + 1;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (whole) {
            // The separator rule is not applied to a whole-word exception, which may put a point
            // beside a hyphen or an apostrophe. An exception for a part replaces the walked points
            // only inside that part, and the rule still holds there.
            e.points[i] = exception_at[i] == 1;
        } else if (e.encodable) {
            e.points[i] = (exception_at[i] >= 0 ? exception_at[i] == 1 : walked[i]) && !beside[i];
        }
    }
    // the program's own limits, and the room in its result
    if (e.result == WordResult::hyphenated && !fits_result(e.points)) {
        // Only the result changes here; the points are kept, so the notes can still explain them.
        e.result = WordResult::no_result;
    }
    e.usable = usable_points(bench, e.points);
    const auto before = static_cast<uint16_t>(bench.before.value);

    // a note for every gap a digit, a rule or an exception concerns
    for (std::size_t i = 0; i + 1 < n; ++i) {
        PointNote note;
        note.after = i + 1;
        int value = 0;
        const host::walk::Removed* removal = nullptr;
        if (e.encodable && i < last.size()) {
            const std::size_t b = last[i];
            // From here the gap is addressed by the byte at which its character ends, because the
            // walk counts bytes and the notes count characters.
            value = e.walk.gap[b];
            for (const host::walk::Removed& r : e.walk.removed) {
                if (r.at == b) {
                    removal = &r;
                }
            }
            // A rule has taken this point away, so the digit is looked up in the steps, from the
            // last one back to the first with an odd digit at this gap. Without it the note could
            // not tell which digit the rule overrode.
            if (removal != nullptr) {
                // the digit the rule found there
                for (std::size_t s = e.walk.steps.size(); s-- > 0;) {
                    const host::walk::Step& step = e.walk.steps[s];
                    if (b >= step.from && b + 1 < step.from + step.length &&
                        (step.applied[b - step.from] & 1) != 0) {
                        value = step.applied[b - step.from];
                        break;
                    }
                }
            }
            describe_patterns(bench, e.walk, b, value, note);
        }
        note.digit = value;
        const bool odd = (value & 1) != 0;
        // Gaps with nothing to tell get no note: an even digit, no point from an exception and no
        // different answer from plain Liang. An exception that denies a point is therefore noted
        // where the digit is odd or Liang was passed over, but not at a plain even gap.
        if (!odd && exception_at[i] != 1 && !note.passed_over) {
            continue;
        }
        // The exception is tested first because it decides the gap whatever digit or removal the
        // walk found there.
        if (exception_at[i] >= 0) {
            note.fate = exception_at[i] == 1 ? Fate::exception_point : Fate::exception_none;
            note.detail = origin_text(exception_of[i]);
            if (exception_at[i] == 1 && !whole && beside[i]) {
                note.fate = Fate::beside_separator;
            }
        } else if (odd && removal != nullptr) {
            switch (removal->why) {
            case host::walk::Removal::compound_left:
                note.fate = Fate::compound_left;
                note.detail = "COMPOUNDLEFTHYPHENMIN " + std::to_string(limits.compound_left);
                break;
            case host::walk::Removal::compound_right:
                note.fate = Fate::compound_right;
                note.detail = "COMPOUNDRIGHTHYPHENMIN " + std::to_string(limits.compound_right);
                break;
            case host::walk::Removal::nohyphen:
                note.fate = Fate::nohyphen;
                note.detail = "NOHYPHEN " + utf8_of(bench, removal->nohyphen);
                break;
            case host::walk::Removal::before_cut:
                note.fate = Fate::before_cut;
                note.detail = "libhyphen keeps the upper level's digit before a part's last character";
                break;
            case host::walk::Removal::left: note.fate = Fate::too_near_start; break;
            case host::walk::Removal::right: note.fate = Fate::too_near_end; break;
            }
        } else if (odd && beside[i]) {
            note.fate = Fate::beside_separator;
        } else if (!odd) {
            note.fate = Fate::no_point;  // only plain Liang would have a point here
        }
        // Replaces the fate and detail set above, even those of an exception, since the limit is
        // what finally hides the point. A gap that breaks both limits is reported as too near the
        // start.
        if (e.points[i] && !e.usable[i]) {
            const bool near_start = i + 1 < before;
            note.fate = near_start ? Fate::too_near_start : Fate::too_near_end;
            const LimitSource& s = near_start ? bench.before : bench.after;
            note.detail = std::string(near_start ? "min_before_hyphen " : "min_after_hyphen ") +
                          std::to_string(s.value) + ", " + s.from;
        }
        e.notes.push_back(std::move(note));
    }
    e.shown = shown_text(bench, e.result, e.received, e.points, e.usable);
    // Saved before the points may be replaced below, so the walk's own answer can still be set
    // beside the one shown.
    e.walk_points = e.points;
    if (!e.agrees) {
        // the program shows what libhyphen gives; the walk's steps stay to be read
        const Outcome shown = outcome(bench, word);
        e.points = shown.points;
        e.usable = shown.usable;
        e.result = shown.result;
        e.shown = shown.shown;
    }
    return e;
}

}  // namespace launcher::workbench
