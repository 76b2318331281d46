// Fuzz target for the resident's settings grammar. The input is one
// FIELD=VALUE (no '=': all of it is the value). The value is read as a
// number and as a character set, whatever the field, and each result is
// checked against what it must mean:
//   a field name  found again from the name it is given
//   a number      within -32768 to 65535, read again to the same value from
//                 its decimal and its hexadecimal form
//   a set         never holding code 0, read again to the same set from a
//                 list of \xHH escapes of its codes; a bad escape's
//                 position at a backslash of the text
// The grammar reads exactly the bytes it is given: the input is copied to
// a buffer of its own size, so a read past the end is caught.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "contracts/settings/resident_settings.h"
#include "support.h"

namespace {

namespace grammar = contracts::settings;

constexpr int codes = 256;

using fuzz::fail;

grammar::Text piece(const std::vector<char>& bytes) { return grammar::Text{bytes.data(), bytes.size()}; }

std::vector<char> bytes_of(const std::string& text) { return std::vector<char>(text.begin(), text.end()); }

void check_field(const std::vector<char>& name) {
    const grammar::Field field = grammar::field_named(piece(name));
    if (field == grammar::Field::unknown) {
        return;
    }
    const std::string canonical = grammar::field_name(field);
    if (grammar::field_named(piece(bytes_of(canonical))) != field) {
        fail("a field is not found again by its own name");
    }
}

void check_number(const std::vector<char>& value) {
    int32_t number = 0;
    if (!grammar::parse_number(piece(value), number)) {
        return;
    }
    if (number < grammar::lowest_number || number > grammar::highest_number) {
        fail("a number outside the range");
    }
    char text[24];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(number));
    int32_t again = 0;
    if (!grammar::parse_number(piece(bytes_of(text)), again) || again != number) {
        fail("a number read again from its decimal form differs");
    }
    std::snprintf(text, sizeof text, "%s0x%X", number < 0 ? "-" : "",
                  static_cast<unsigned>(std::abs(number)));
    if (!grammar::parse_number(piece(bytes_of(text)), again) || again != number) {
        fail("a number read again from its hexadecimal form differs");
    }
}

void check_characters(const std::vector<char>& value) {
    grammar::CharacterSet set{};
    grammar::clear(set);
    const grammar::CharactersResult result = grammar::parse_characters(piece(value), set);
    if (result.error != grammar::CharactersError::none) {
        if (result.error == grammar::CharactersError::bad_escape &&
            (result.position < 1 || result.position > value.size() || value[result.position - 1] != '\\')) {
            fail("a bad escape's position is no backslash of the text");
        }
        if (result.error == grammar::CharactersError::backwards_range && result.first <= result.last) {
            fail("a backwards range whose ends are in order");
        }
        return;
    }
    if (grammar::contains(set, 0)) {
        fail("code 0 is a word character");
    }
    std::string list;
    for (int c = 1; c < codes; ++c) {
        if (grammar::contains(set, static_cast<uint8_t>(c))) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            list += escape;
        }
    }
    grammar::CharacterSet again{};
    grammar::clear(again);
    const std::vector<char> list_bytes = bytes_of(list);
    if (grammar::parse_characters(piece(list_bytes), again).error != grammar::CharactersError::none ||
        std::memcmp(again.bits, set.bits, sizeof set.bits) != 0) {
        fail("a set read again from its codes differs");
    }
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const char* equals = static_cast<const char*>(std::memchr(text, '=', size));
    const std::size_t name_length = equals == nullptr ? 0 : static_cast<std::size_t>(equals - text);
    const std::vector<char> name(text, text + name_length);
    const std::vector<char> value(equals == nullptr ? text : equals + 1, text + size);
    check_field(name);
    check_number(value);
    check_characters(value);
    return 0;
}
