// Fuzz target for what a pattern file tells of its language: its first
// line's encoding, its keyword lines (the limits, NOHYPHEN) and the letters
// of its patterns, then the resident's settings that follow in a code page.
//   byte 0   bits 0-2: which name the file has, a known language's (de-DE,
//            en-US, it-IT, sv-SE, ru-RU) or none that names a language;
//            bit 3: the settings for code page 850 (else 437)
//   the rest the file's bytes
// It stops on: letters or an alphabet out of order or repeated, word
// characters out of order, repeated or a control code, limits in the
// settings below 1, a description without the language's name.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/codepage.h"
#include "host/language.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* file_names[] = {"hyph_de_DE.dic", "hyph_en_US.dic", "hyph_it_IT.dic",
                                      "hyph_sv_SE.dic", "hyph_ru_RU.dic", "patterns.txt"};
constexpr uint8_t first_printable = 0x20;
constexpr uint8_t name_bits = 0x07;
constexpr uint8_t page_850_bit = 0x08;

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "language_fuzz: %s\n", why);
    std::abort();
}

const fs::path& folder() {
    static const fs::path made = [] {
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "silbora-language-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            fail("no temporary directory");
        }
        return fs::path(pattern);
    }();
    return made;
}

void remove_folder() {
    std::error_code ec;
    fs::remove_all(folder(), ec);
}

void write_file(const std::string& path, const uint8_t* bytes, std::size_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail("cannot write the pattern file");
    }
    while (size > 0) {
        const ssize_t put = write(fd, bytes, size);
        if (put <= 0) {
            fail("cannot write the pattern file");
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    close(fd);
}

void check_ascending(const std::u32string& letters, const char* why) {
    for (std::size_t i = 1; i < letters.size(); ++i) {
        if (letters[i - 1] >= letters[i]) {
            fail(why);
        }
    }
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder();
    std::atexit(remove_folder);
    return 0;
}

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const char* name = file_names[(data[0] & name_bits) % std::size(file_names)];
    const std::string path = (folder() / name).string();
    write_file(path, data + 1, size - 1);
    host::LanguageFacts facts;
    std::string error;
    if (!host::read_language(path, facts, error)) {
        if (error.empty()) {
            fail("a refusal without a message");
        }
        return 0;
    }
    check_ascending(facts.letters, "letters out of order or repeated");
    check_ascending(facts.alphabet, "an alphabet out of order or repeated");
    {
        const int number = (data[0] & page_850_bit) != 0 ? 850 : 437;
        const host::LanguageSettings settings = host::language_settings(facts, *host::find_code_page(number));
        for (std::size_t i = 0; i < settings.characters.size(); ++i) {
            if (settings.characters[i] < first_printable ||
                (i > 0 && settings.characters[i - 1] >= settings.characters[i])) {
                fail("word characters out of order, repeated or a control code");
            }
        }
        if (settings.min_before_hyphen < 1 || settings.min_after_hyphen < 1) {
            fail("a limit below one letter");
        }
        if (settings.description.find(host::language_name(facts.code)) == std::string::npos) {
            fail("a description without the language's name");
        }
    }
    return 0;
}
