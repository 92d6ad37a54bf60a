#include "fuzz/check.hpp"

#include <cstdio>
#include <cstdlib>

#include "support/text/escape.hpp"

namespace fuzz {

void fail(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) {
    const std::string shown = support::text::escape_control_characters(detail);
    std::fprintf(stderr, "  %s\n", shown.c_str());
  }
  std::abort();
}

void expect_escaped_message(std::string_view text, std::string_view what) {
  if (support::text::escape_control_characters(text) != text) fail(what, text);
}

}  // namespace fuzz
