// The WHATWG URL parser on any bytes: a URL it accepts serializes to an href
// that parses again to the same href.
#include <cstddef>
#include <cstdint>

#include "fuzz/check.hpp"
#include "support/url/url.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto url = support::url::parse(fuzz::as_text(data, size));
  if (!url) return 0;
  const std::string href = url->href();
  auto again = support::url::parse(href);
  fuzz::expect(again.has_value(), "a serialized URL parses", href);
  fuzz::expect(again->href() == href, "serializing a parsed URL is stable", href);
  return 0;
}
