// Converts text between encodings with one iconv call over the whole of it,
// and tells what each byte of an encoding stands for alone.
#include "host/iconv_text.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>

namespace host {

namespace {

// room for the widest output asked for: four bytes a character (UTF-32, or
// UTF-8 from a one-byte encoding), and a little more
constexpr std::size_t bytes_per_character = 4;
constexpr std::size_t spare_bytes = 4;

constexpr std::size_t utf32_bytes = 4;
constexpr std::size_t tables_kept = 16;

// encoding's table as iconv gives it
void make_table(const std::string& encoding, ByteTable& table) {
    table.known = false;
    iconv_t cd = iconv_open("UTF-32LE", encoding.c_str());
    // iconv's failure value is (iconv_t)-1
    if (cd == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
        return;
    }
    table.known = true;
    for (std::size_t byte = 0; byte < byte_values; ++byte) {
        char in = static_cast<char>(byte);
        unsigned char out[utf32_bytes * 2] = {};
        char* src = &in;
        std::size_t src_left = 1;
        char* dst = reinterpret_cast<char*>(out);
        std::size_t dst_left = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const std::size_t done = iconv(cd, &src, &src_left, &dst, &dst_left);
        if (done != static_cast<std::size_t>(-1) && sizeof out - dst_left == utf32_bytes) {
            table.characters[byte] = static_cast<char32_t>(out[0]) | (static_cast<char32_t>(out[1]) << 8) |
                                     (static_cast<char32_t>(out[2]) << 16) |
                                     (static_cast<char32_t>(out[3]) << 24);
        } else if (done == static_cast<std::size_t>(-1) && errno == EILSEQ) {
            table.characters[byte] = byte_in_no_text;
        } else {
            table.characters[byte] = byte_not_alone;
        }
    }
    iconv_close(cd);
}

// The tables made so far, the oldest replaced first.
struct TableCache {
    std::array<std::string, tables_kept> names;
    std::array<ByteTable, tables_kept> tables;
    std::size_t used = 0;
    std::size_t next = 0;
};

}  // namespace

const ByteTable& byte_table(const std::string& encoding) {
    thread_local TableCache cache;
    for (std::size_t i = 0; i < cache.used; ++i) {
        if (cache.names[i] == encoding) {
            return cache.tables[i];
        }
    }
    const std::size_t slot = cache.next;
    cache.next = (cache.next + 1) % tables_kept;
    cache.used = cache.used < tables_kept ? cache.used + 1 : tables_kept;
    cache.names[slot] = encoding;
    make_table(encoding, cache.tables[slot]);
    return cache.tables[slot];
}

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
