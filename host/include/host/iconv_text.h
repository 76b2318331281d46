// Text from one encoding to another through iconv, for the host tools and
// the launcher that read pattern files in the encoding their first line
// names.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace host {

// text, in the encoding from, converted to the encoding to into out; false
// when iconv knows neither encoding or the text is not in from (out then
// holds what was converted before the fault).
bool iconv_text(const std::string& to, const std::string& from, const std::string& text, std::string& out);

// What each byte of an encoding stands for when it comes alone, as iconv
// converts it: a character, none (no text in the encoding holds the byte),
// or not a character alone (it begins a longer sequence, or stands for
// more than one character, or for none until more bytes come). A reader
// whose bytes each stand alone decodes by the table, one that meets a
// byte that does not through iconv.
constexpr char32_t byte_in_no_text = 0xFFFFFFFF;
constexpr char32_t byte_not_alone = 0xFFFFFFFE;
constexpr std::size_t byte_values = 256;

struct ByteTable {
    bool known = false;  // iconv knows the encoding
    std::array<char32_t, byte_values> characters{};
};

// encoding's table, made once a thread for each of the last 16 encodings
// asked for (iconv loads an encoding's module at each opening).
const ByteTable& byte_table(const std::string& encoding);

}  // namespace host
