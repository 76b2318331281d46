// Text from one encoding to another through iconv, for the host tools and
// the launcher that read pattern files in the encoding their first line
// names.
#pragma once

#include <string>

namespace host {

// text, in the encoding from, converted to the encoding to into out; false
// when iconv knows neither encoding or the text is not in from (out then
// holds what was converted before the fault).
bool iconv_text(const std::string& to, const std::string& from, const std::string& text, std::string& out);

}  // namespace host
