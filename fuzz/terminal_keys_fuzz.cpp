// Fuzz target for the terminal's keyboard: the reports curses gives (bytes
// and key codes) decoded into characters, then translated with the raw
// escape sequences into the bytes a DOS program reads.
//   byte 0   bit 0: the locale is UTF-8; bit 1: code page 850 (else 437);
//            bit 2: the terminal defines extended keys of its own
//   the rest the reports: 0xFF and a byte k is the key code KEY_MIN + k
//            (with bit 2, k from 0xF0 up is the k-0xF0th extended key);
//            any other byte is itself
// It stops on: a key code or an invalid byte kept as a character, an
// extended key (0) not followed by a scan code DOS has, or a translation
// that changes when the burst is split where a key ends (every key but an
// escape sequence stands alone).
#include <curses.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/codepage.h"
#include "launcher/locale/keymap.h"
#include "launcher/locale/locale_text.h"
#include "support.h"

namespace {

constexpr uint8_t utf8_bit = 0x01;
constexpr uint8_t page_850_bit = 0x02;
constexpr uint8_t extended_bit = 0x04;
constexpr uint8_t code_prefix = 0xFF;
constexpr uint8_t extended_first = 0xF0;
constexpr int extended_codes = KEY_MAX + 1;  // where ncurses numbers its own
constexpr uint8_t highest_scan = 0xA6;       // Alt+Enter on the keypad, the last DOS has

using fuzz::fail;

const std::vector<launcher::ExtendedKey>& defined_keys() {
    static const std::vector<launcher::ExtendedKey> keys = [] {
        std::vector<launcher::ExtendedKey> made;
        for (std::size_t i = 0; i < launcher::extended_key_name_count; ++i) {
            made.push_back({extended_codes + static_cast<int>(i), launcher::extended_key_names[i].scan});
        }
        return made;
    }();
    return keys;
}

void check_dos_bytes(const std::vector<uint8_t>& out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] != launcher::dos_key::extended) {
            continue;
        }
        if (i + 1 >= out.size()) {
            fail("an extended key without its scan code");
        }
        if (out[i + 1] == 0 || out[i + 1] > highest_scan) {
            fail("a scan code DOS has no key for");
        }
        ++i;
    }
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const bool utf8 = (data[0] & utf8_bit) != 0;
    const host::CodePage& page =
        (data[0] & page_850_bit) != 0 ? *host::find_code_page(850) : host::code_page_437();
    static const std::vector<launcher::ExtendedKey> none;
    const std::vector<launcher::ExtendedKey>& extended =
        (data[0] & extended_bit) != 0 ? defined_keys() : none;
    std::vector<int> reports;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == code_prefix && i + 1 < size) {
            const uint8_t k = data[++i];
            if (!extended.empty() && k >= extended_first &&
                k - extended_first < static_cast<int>(extended.size())) {
                reports.push_back(extended[k - extended_first].code);
            } else {
                reports.push_back(KEY_MIN + k);
            }
        } else {
            reports.push_back(data[i]);
        }
    }
    const std::vector<launcher::TerminalKey> keys = launcher::decode_reports(reports, utf8);
    for (const launcher::TerminalKey& key : keys) {
        if (key.is_code && key.invalid) {
            fail("a key code taken for an invalid byte");
        }
        if (!key.is_code && !key.invalid && (key.value < 0 || key.value > 0x10FFFF)) {
            fail("a character outside Unicode");
        }
    }
    const std::vector<uint8_t> whole = launcher::translate_keys(keys, extended, page);
    check_dos_bytes(whole);

    // split after the first key that cannot start a sequence: the same bytes
    for (std::size_t cut = 0; cut + 1 < keys.size(); ++cut) {
        const launcher::TerminalKey& key = keys[cut];
        const launcher::TerminalKey& next = keys[cut + 1];
        const bool escape = !key.is_code && !key.invalid && key.value == launcher::dos_key::escape;
        if (escape || key.invalid || !next.is_code) {
            continue;
        }
        const std::vector<launcher::TerminalKey> first(keys.begin(),
                                                       keys.begin() + static_cast<long>(cut) + 1);
        const std::vector<launcher::TerminalKey> rest(keys.begin() + static_cast<long>(cut) + 1, keys.end());
        std::vector<uint8_t> joined = launcher::translate_keys(first, extended, page);
        const std::vector<uint8_t> second = launcher::translate_keys(rest, extended, page);
        joined.insert(joined.end(), second.begin(), second.end());
        if (joined != whole) {
            fail("a burst split before a key code translates otherwise");
        }
        break;
    }
    return 0;
}
