// Converts text between encodings with one iconv call over the whole of it.
#include "host/iconv_text.h"

#include <iconv.h>

#include <cstddef>

namespace host {

namespace {

// room for the widest output asked for: four bytes a character (UTF-32, or
// UTF-8 from a one-byte encoding), and a little more
constexpr std::size_t bytes_per_character = 4;
constexpr std::size_t spare_bytes = 4;

}  // namespace

bool iconv_text(const std::string& to, const std::string& from, const std::string& text, std::string& out) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    // iconv's failure value is (iconv_t)-1
    if (cd == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
        out.clear();
        return false;
    }
    std::string in = text;
    std::string buffer(in.size() * bytes_per_character + spare_bytes, '\0');
    char* src = in.data();
    std::size_t src_left = in.size();
    char* dst = buffer.data();
    std::size_t dst_left = buffer.size();
    const bool ok = iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    out.assign(buffer.data(), dst);
    return ok;
}

}  // namespace host
