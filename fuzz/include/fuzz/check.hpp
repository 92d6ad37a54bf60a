#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// What every fuzz target shares: its input as text, and checks that end the
// run with a message, so that libFuzzer keeps the input that broke them.
namespace fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Prints what failed and the detail, then aborts.
[[noreturn]] void fail(std::string_view what, std::string_view detail);

inline void expect(bool ok, std::string_view what, std::string_view detail = {}) {
  if (!ok) fail(what, detail);
}

// A text that the user sees as one message (an error, a log line): it must
// hold no character that message escaping would have escaped, so that no
// request value can start a line of its own or hide what follows.
void expect_escaped_message(std::string_view text, std::string_view what);

}  // namespace fuzz
