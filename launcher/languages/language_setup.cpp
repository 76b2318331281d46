// The language options of a run (see language_setup.h).
#include "launcher/languages/language_setup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "components/module/pattern_file.h"
#include "launcher/languages/languages.h"
#include "vpc/dos_names.h"

namespace launcher {

namespace {

// One line as bytes of page; false with why.
bool line_in_page(const std::string& line, bool utf8, const host::CodePage& page, std::string& bytes,
                  std::string& why) {
    if (!utf8) {
        bytes = line;
        return true;
    }
    return host::utf8_to_code_page(line, page, bytes, why);
}

std::string resident_error(const std::string& field, const std::string& value, const std::string& why) {
    std::string text = "--resident ";
    text.append(field).append("=").append(value).append(": ").append(why);
    return text;
}

}  // namespace

bool read_exception_file(const std::string& path, const std::string& name, bool utf8,
                         const host::CodePage& page, const WordCharacterTable& word_characters,
                         std::vector<exceptions::Exception>& out, std::string& error, bool& unreadable,
                         std::vector<ExceptionOrigin>* origins) {
    unreadable = false;
    errno = 0;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        unreadable = true;
        error = name + ": cannot be opened" + (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
        return false;
    }
    std::string text;
    char block[1 << 12];
    for (std::size_t got = 0; (got = std::fread(block, 1, sizeof block, in)) > 0;) {
        text.append(block, got);
    }
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
        unreadable = true;
        error = name + ": cannot be read";
        return false;
    }
    const std::array<uint8_t, 256> fold = host::fold_table(page);
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    std::size_t offset = 0;
    std::size_t number = 0;
    while (offset < text.size()) {
        std::size_t start = 0;
        std::size_t size = 0;
        offset = exceptions::next_line(data, text.size(), offset, start, size);
        if (start == text.size()) {
            break;
        }
        ++number;
        std::string bytes;
        std::string why;
        if (!line_in_page(text.substr(start, size), utf8, page, bytes, why)) {
            error = name;
            error.append(":").append(std::to_string(number)).append(": ").append(why);
            return false;
        }
        exceptions::Line line{};
        exceptions::parse_line(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), fold.data(),
                               line);
        if (line.kind == exceptions::LineKind::malformed) {
            error = name;
            error.append(":")
                .append(std::to_string(number))
                .append(": ")
                .append(exceptions::describe(line.error));
            return false;
        }
        if (line.kind == exceptions::LineKind::word) {
            // a letter the field never takes: the word could never be matched
            for (std::size_t i = 0; i < line.exception.length; ++i) {
                if (!word_characters[line.exception.letters[i]]) {
                    error = name;
                    error.append(":")
                        .append(std::to_string(number))
                        .append(": ")
                        .append(
                            host::describe_character(host::from_code_page(line.exception.letters[i], page)))
                        .append(" is not a word character of the resident, so the word can never be typed");
                    return false;
                }
            }
            out.push_back(line.exception);
            if (origins != nullptr) {
                origins->push_back(ExceptionOrigin{name, number});
            }
        }
    }
    return true;
}

int prepare_language(const Options& o, LanguageSetup& setup, std::string& error) {
    setup = LanguageSetup{};
    if (!o.language.empty() && !o.patterns.empty()) {
        error = "--language and --patterns name two pattern files; give one";
        return status::usage;
    }
    std::string path = o.patterns;
    if (!o.language.empty() && !find_language(installed_patterns, o.language, path, error)) {
        error = "--language " + o.language + ": " + error;
        return status::usage;
    }
    components::ResidentSettings settings;
    if (!path.empty()) {
        const std::string option =
            o.language.empty() ? "--patterns " + o.patterns : "--language " + o.language;
        // patterns the module could not use end the run here, before any word
        const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (opened < 0) {
            error = option + ": cannot be opened: " + std::strerror(errno);
            return status::no_input;
        }
        struct stat info {};
        const bool regular = fstat(opened, &info) == 0 && S_ISREG(info.st_mode);
        ::close(opened);
        if (!regular) {
            error = option + ": not a regular file";
            return status::no_input;
        }
        std::string bytes;
        std::string why;
        if (!components::read_chosen_pattern_file(path, bytes, why)) {
            error = option + ": not usable as hyphenation patterns: " + why;
            return status::bad_patterns;
        }
        LanguageFacts facts;
        if (!read_language(path, facts, error)) {
            error = option + ": not usable as hyphenation patterns: " + error;
            return status::bad_patterns;
        }
        const host::CodePage* page = code_page_for(facts, o.code_page, error);
        if (page == nullptr) {
            error =
                (o.language.empty() ? "--patterns " + o.patterns : "--language " + o.language) + ": " + error;
            return status::usage;
        }
        setup.page = page;
        setup.module.patterns = path;
        follow_language(facts, *page, settings);
    } else if (o.code_page != 0) {
        setup.page = host::find_code_page(o.code_page);
    }
    setup.module.code_page = setup.page->number;
    // what --resident said, in its order, over the language's settings; its
    // texts in the run's code page
    for (const auto& [field, value] : o.resident_fields) {
        std::string text = value;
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
    setup.word_characters = components::settings_word_characters(settings);
    for (const std::string& file : o.exceptions) {
        bool unreadable = false;
        if (!read_exception_file(file, file, true, *setup.page, setup.word_characters,
                                 setup.module.exceptions, error, unreadable, &setup.exception_origins)) {
            error.insert(0, "--exceptions ");
            return unreadable ? status::no_input : status::bad_exceptions;
        }
    }
    return 0;
}

int read_drive_exceptions(const vpc::Machine& machine, LanguageSetup& setup, std::string& error) {
    std::string host_path;
    if (vpc::resolve_dos_name(machine, drive_exceptions, host_path) != 0) {
        return 0;
    }
    bool unreadable = false;
    if (!read_exception_file(host_path, drive_exceptions, false, *setup.page, setup.word_characters,
                             setup.module.exceptions, error, unreadable, &setup.exception_origins)) {
        return unreadable ? status::no_input : status::bad_exceptions;
    }
    return 0;
}

}  // namespace launcher
