#pragma once

namespace support::text {

// strtod in the "C" locale whatever locale the process has set: the host that
// loads a module may have changed LC_NUMERIC, and a decimal comma must not
// change what a number text means.
double strtod_c(const char* text, char** end);

}  // namespace support::text
