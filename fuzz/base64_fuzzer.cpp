// The strict Base64 decoder on any bytes: what it accepts is canonical, so it
// encodes back to the same text; and any bytes encode to a text that decodes
// back to them.
#include <cstddef>
#include <cstdint>

#include "fuzz/check.hpp"
#include "support/text/base64.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  if (auto decoded = support::text::decode_base64(text)) {
    fuzz::expect(support::text::encode_base64(*decoded) == text, "accepted Base64 is canonical", text);
  }
  auto back = support::text::decode_base64(support::text::encode_base64(text));
  fuzz::expect(back.has_value() && *back == text, "encoded bytes decode back to themselves", text);
  return 0;
}
