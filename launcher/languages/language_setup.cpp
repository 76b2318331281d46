// The language options of a run (see language_setup.h).
#include "launcher/languages/language_setup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>

#include "components/module/pattern_file.h"
#include "launcher/files/drive_files.h"
#include "launcher/files/named_files.h"
#include "launcher/files/stop_waits.h"
#include "launcher/languages/languages.h"
#include "launcher/shared/exit_status.h"
#include "vpc/dos_names.h"

namespace launcher {

namespace {

// One line as bytes of page; false with why.
bool line_in_page(const std::string& line, bool utf8, const host::CodePage& page, std::string& bytes,
                  std::string& why) {
    // Files named with --exceptions come as UTF-8 and are converted; the file on the drive is
    // already in the run's code page and passes byte for byte.
    if (!utf8) {
        bytes = line;
        return true;
    }
    return host::utf8_to_code_page(line, page, bytes, why);
}

// The text is built apart and then returned, so a caller may pass the very string it assigns the
// result to as why.
std::string resident_error(const std::string& field, const std::string& value, const std::string& why) {
    std::string text = "--resident ";
    text.append(field).append("=").append(value).append(": ").append(why);
    return text;
}

}  // namespace

namespace {

constexpr std::size_t exception_piece = 65536;  // bytes read at a time

// Where the words of an exception file go.
struct ExceptionSink {
    const WordCharacterTable& word_characters;
    components::ExceptionTable& table;
    // Null when nobody asked where the words came from.
    std::vector<ExceptionOrigin>* origins;
};

// One line of an exception file into sink; false with error "NAME:LINE: why".
bool take_exception_line(const uint8_t* text, std::size_t size, std::size_t number, const std::string& name,
                         bool utf8, const host::CodePage& page, const uint8_t* fold, ExceptionSink& sink,
                         std::string& error) {
    const WordCharacterTable& word_characters = sink.word_characters;
    std::string bytes;
    std::string why;
    if (!line_in_page(std::string(reinterpret_cast<const char*>(text), size), utf8, page, bytes, why)) {
        error = name;
        error.append(":").append(std::to_string(number)).append(": ").append(why);
        return false;
    }
    // Parsing comes after the conversion because fold is a table over the bytes of the code page;
    // UTF-8 bytes would be folded as if they were other letters.
    exceptions::Line line{};
    exceptions::parse_line(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), fold, line);
    if (line.kind == exceptions::LineKind::malformed) {
        error = name;
        error.append(":")
            .append(std::to_string(number))
            .append(": ")
            .append(exceptions::describe(line.error));
        return false;
    }
    // Lines that are neither malformed nor a word add nothing and count as taken.
    if (line.kind == exceptions::LineKind::word) {
        // a letter the field never takes: the word could never be matched
        for (std::size_t i = 0; i < line.exception.length; ++i) {
            if (!word_characters[line.exception.letters[i]]) {
                error = name;
                error.append(":")
                    .append(std::to_string(number))
                    .append(": ")
                    .append(host::describe_character(host::from_code_page(line.exception.letters[i], page)))
                    .append(" is not a word character of the resident, so the word can never be typed");
                return false;
            }
        }
        // add has to stand first, so that the word goes in whether or not origins are wanted. An
        // origin is noted only when add returns true, which keeps the list in step with the words
        // the table accepted.
        if (sink.table.add(line.exception) && sink.origins != nullptr) {
            sink.origins->push_back(ExceptionOrigin{name, number});
        }
    }
    return true;
}

}  // namespace

// Reads fd to its end and adds words as the lines come, so after a failure the table still holds
// those from before the bad line. Returns 0, no_input for a failed read or too large a file, or
// bad_exceptions for a line that was refused. fd stays open for the caller to deal with.
int read_exception_file(int fd, const std::string& name, bool utf8, const host::CodePage& page,
                        const WordCharacterTable& word_characters, components::ExceptionTable& table,
                        std::string& error, std::vector<ExceptionOrigin>* origins) {
    const std::array<uint8_t, 256> fold = host::fold_table(page);
    ExceptionSink sink{word_characters, table, origins};
    struct stat info {};
    // A regular file's size is known beforehand, so the table can make room once; a pipe has none
    // to tell and the table grows as words come.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        table.reserve_bytes(static_cast<std::size_t>(info.st_size));
    }
    // a piece at a time, so that only the table grows with the file
    std::string text;
    std::size_t total = 0;
    std::size_t number = 0;
    for (bool end = false; !end;) {
        // What stands before had is the start of a line that the last piece left unfinished; the
        // new bytes go right behind it.
        const std::size_t had = text.size();
        text.resize(had + exception_piece);
        // read_some does not touch this at the end of the data, so it must be 0 before the call or
        // the end would look like an error.
        int read_error = 0;
        const std::size_t got = read_some(fd, text.data() + had, exception_piece, read_error);
        text.resize(had + got);
        total += got;
        if (got == 0 && read_error != 0) {
            error = name + ": cannot be opened: " + std::strerror(read_error);
            return status::no_input;
        }
        // Counts all bytes read, not text.size(): lines already taken are removed from text, so
        // its length says nothing about the size of the file.
        if (total > exceptions_cap) {
            error = name + ": cannot be opened: it is larger than " + std::to_string(exceptions_cap >> 20) +
                    " MiB";
            return status::no_input;
        }
        // The empty last read still goes through the loop below, which takes a final line that has
        // no newline.
        end = got == 0;
        const auto* data = reinterpret_cast<const uint8_t*>(text.data());
        // Only the new piece is searched. A line of 200000 bytes comes in four pieces, and without
        // this test each of them would have it scanned again from its start.
        if (!end && std::memchr(data + had, '\n', got) == nullptr &&
            std::memchr(data + had, exceptions::end_of_file, got) == nullptr) {
            continue;  // no line ends in what came: a long line, read on
        }
        std::size_t offset = 0;
        for (;;) {
            std::size_t start = 0;
            std::size_t size = 0;
            const std::size_t next = exceptions::next_line(data, text.size(), offset, start, size);
            if (start == text.size()) {
                if (offset < text.size()) {
                    return 0;  // a Ctrl-Z ends the text
                }
                break;
            }
            // A piece may end inside a word: "exam" now and "ple" with its newline in the next.
            // Taken at once, it would become two wrong words; it waits for its newline or for the
            // end of the file.
            if (!end && next == text.size() && data[next - 1] != '\n') {
                break;  // the rest of the line is still to come
            }
            // The number goes up here, after the test for an unfinished line, so a line put off to
            // the next piece is counted once.
            if (!take_exception_line(data + start, size, ++number, name, utf8, page, fold.data(), sink,
                                     error)) {
                return status::bad_exceptions;
            }
            offset = next;
        }
        // Removes the lines that were taken; the unfinished rest moves to the front, where the
        // next piece joins it.
        text.erase(0, offset);
    }
    return 0;
}

// The steps depend on one another: the pattern file settles the code page and the first settings,
// --resident changes those settings, they yield the word characters, and the exception words are
// checked against these in that code page. Returns 0 or an exit status with error set; setup is
// then only partly filled.
int prepare_language(const Options& o, LanguageSetup& setup, std::string& error, bool with_origins) {
    setup = LanguageSetup{};
    setup.exceptions = std::make_shared<components::ExceptionTable>();
    // setup and the module share one table, so words added later through setup.exceptions, as
    // read_drive_exceptions does, are in the module's table too.
    setup.module.exceptions = setup.exceptions;
    setup.with_origins = with_origins;
    if (!o.language.empty() && !o.patterns.empty()) {
        error = "--language and --patterns name two pattern files; give one";
        return status::usage;
    }
    // Stays empty when neither option was given; find_language fills it for --language.
    std::string path = o.patterns;
    if (!o.language.empty() && !find_language(installed_patterns, o.language, path, error)) {
        error = "--language " + o.language + ": " + error;
        return status::usage;
    }
    components::ResidentSettings settings;
    if (!path.empty()) {
        const std::string option =
            o.language.empty() ? "--patterns " + o.patterns : "--language " + o.language;
        // patterns the module could not use end the run here, before any
        // word. The file is opened once, by name, and only its checked bytes
        // are read after that: by the language reader here, by the module
        // and by the workbench, so that all of them see one and the same file.
        const vpc::HostFd opened(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!opened.valid()) {
            error = option + ": cannot be opened: " + std::strerror(errno);
            return status::no_input;
        }
        struct stat info {};
        // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO, and this
        // test then refuses it. It asks the descriptor and not the name, so it is about the very
        // file that is read.
        if (fstat(opened.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
            error = option + ": not a regular file";
            return status::no_input;
        }
        note_read_file(opened.get(), option, setup.read_files);
        auto bytes = std::make_shared<std::string>();
        std::string why;
        if (!components::read_pattern_descriptor(opened.get(), *bytes, why)) {
            error = option + ": not usable as hyphenation patterns: " + why;
            return status::bad_patterns;
        }
        LanguageFacts facts;
        if (!host::read_language_text(path, *bytes, facts, error)) {
            error = option + ": not usable as hyphenation patterns: " + error;
            return status::bad_patterns;
        }
        // the dictionary is named after the file opened, not after what the
        // name leads to now
        char opened_path[PATH_MAX] = {};
        const std::string self = "/proc/self/fd/" + std::to_string(opened.get());
        // readlink does not end the text with a zero, so its length is what counts. If it fails,
        // facts.opened stays as the reader left it.
        if (const ssize_t length = readlink(self.c_str(), opened_path, sizeof opened_path - 1); length > 0) {
            facts.opened.assign(opened_path, static_cast<std::size_t>(length));
        }
        setup.module.pattern_bytes = std::move(bytes);
        const host::CodePage* page = code_page_for(facts, o.code_page, error);
        if (page == nullptr) {
            error =
                (o.language.empty() ? "--patterns " + o.patterns : "--language " + o.language) + ": " + error;
            return status::usage;
        }
        setup.page = page;
        setup.module.patterns = path;
        // Has to come before the --resident loop, or the language's values would replace what the
        // command line asked for.
        follow_language(facts, *page, settings);
    } else if (o.code_page != 0) {
        setup.page = host::find_code_page(o.code_page);
    }
    // Without patterns and a chosen code page, setup.page is still the one a fresh LanguageSetup
    // starts with, which therefore must not be null.
    setup.module.code_page = setup.page->number;
    // what --resident said, in its order, over the language's settings; its
    // texts in the run's code page
    for (const auto& [field, value] : o.resident_fields) {
        std::string text = value;
        // These two fields hold text that is shown or matched in the code page; values of other
        // fields go on as they were given.
        if ((field == "description" || field == "characters") &&
            !host::utf8_to_code_page(value, *setup.page, text, error)) {
            error = resident_error(field, value, error);
            return status::usage;
        }
        if (!components::apply_resident_setting(settings, field, text, error)) {
            error = resident_error(field, value, error);
            return status::usage;
        }
    }
    setup.resident = settings;
    // Worked out after the last --resident field, since "characters" can change the set, and
    // before the first exception file, whose words are tested against it.
    setup.word_characters = components::settings_word_characters(settings);
    for (const std::string& file : o.exceptions) {
        NamedInput input;
        if (!open_named_input(file, Kind::file, input, error)) {
            error.insert(0, "--exceptions " + file + ": cannot be opened: ");
            return status::no_input;
        }
        note_read_file(input.fd, "--exceptions " + file, setup.read_files);
        // The files are read in the order given into the one table, as UTF-8; the first that fails
        // ends the run with its status.
        if (const int failed = read_exception_file(input.fd, file, true, *setup.page, setup.word_characters,
                                                   *setup.exceptions, error,
                                                   setup.with_origins ? &setup.exception_origins : nullptr)) {
            error.insert(0, "--exceptions ");
            return failed;
        }
    }
    return 0;
}

// Adds the drive's own exceptions to those already in the table. It uses the code page and word
// characters in setup, so prepare_language has to come first for the run's options to count here.
int read_drive_exceptions(const vpc::Machine& machine, LanguageSetup& setup, std::string& error) {
    if (setup.exceptions == nullptr) {
        setup.exceptions = std::make_shared<components::ExceptionTable>();
        setup.module.exceptions = setup.exceptions;
    }
    // read through the descriptor the drive's walk ended on, never by its
    // host path again: the kernel would follow its links its own way
    vpc::HostFd opened;
    std::string host_path;
    // The file is optional: when the name cannot be opened on the drive, the run goes on without
    // it. Once it is open, a wrong kind or a bad line is an error.
    if (vpc::open_dos_name(machine, drive_exceptions, opened, host_path) != 0) {
        return 0;
    }
    if (!check_kind(opened.get(), Kind::file, error)) {
        error = std::string(drive_exceptions) + ": cannot be opened: " + error;
        return status::no_input;
    }
    if (const int failed = read_exception_file(opened.get(), drive_exceptions, false, *setup.page,
                                               setup.word_characters, *setup.exceptions, error,
                                               setup.with_origins ? &setup.exception_origins : nullptr)) {
        return failed;
    }
    return 0;
}

}  // namespace launcher
