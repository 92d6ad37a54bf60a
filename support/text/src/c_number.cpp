#include "support/text/c_number.hpp"

#include <locale.h>
#include <stdlib.h>

#if defined(__APPLE__)
#include <xlocale.h>
#endif

namespace support::text {

double strtod_c(const char* text, char** end) {
  static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text, end, c_locale);
}

}  // namespace support::text
