#pragma once

#include <string>
#include <string_view>

namespace support::text {

// Makes user-supplied text safe to echo in a message: C0 controls, DEL and C1
// controls become \t, \n, \r or \u{hex}; format characters (Cf) and line and
// paragraph separators (Zl, Zp) become \u{hex}. Everything else, quotation
// marks and backslashes included, is copied. Bytes that are not UTF-8 are
// copied unchanged.
std::string escape_control_characters(std::string_view text);

}  // namespace support::text
