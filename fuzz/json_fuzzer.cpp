// The JSON reader on any bytes: what it accepts must write, read back as the
// same JSON and write again to the same text, and the skipping reader of the
// lenient probes must accept it too (skipping, like serde_json's, checks
// neither UTF-8 nor surrogate pairs inside strings, so it may accept more).
#include <cstddef>
#include <cstdint>

#include "fuzz/check.hpp"
#include "support/json/reader.hpp"
#include "support/json/writer.hpp"

namespace {

using support::json::Number;
using support::json::Reader;
using support::json::Value;

// The writer puts integral doubles without ".0", so 2.0 reads back as the
// integer 2: numbers are the same when their values are.
bool same_number(const Number& a, const Number& b) {
  if (a.is_integer() && b.is_integer()) return a == b;
  return a.as_double() == b.as_double();
}

bool same_json(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::Number:
      return same_number(a.as_number(), b.as_number());
    case Value::Kind::Array: {
      const auto& x = a.as_array();
      const auto& y = b.as_array();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!same_json(x[i], y[i])) return false;
      }
      return true;
    }
    case Value::Kind::Object: {
      const auto& x = a.as_object();
      const auto& y = b.as_object();
      if (x.size() != y.size()) return false;
      for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
        if (i->first != j->first || !same_json(i->second, j->second)) return false;
      }
      return true;
    }
    default:
      return a == b;
  }
}

bool skips(std::string_view text) {
  Reader reader(text);
  return reader.skip_value().has_value() && reader.end().has_value();
}

void round_trip(const Value& value, support::json::WriteOptions options) {
  auto written = support::json::write(value, options);
  fuzz::expect(written.has_value(), "a value that was read can be written");
  auto reread = support::json::parse(*written);
  fuzz::expect(reread.has_value(), "written JSON reads back", *written);
  if (!options.sort_keys)
    fuzz::expect(same_json(*reread, value), "written JSON reads back as the same value", *written);
  auto rewritten = support::json::write(*reread, options);
  fuzz::expect(rewritten.has_value() && *rewritten == *written, "writing is stable", *written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  auto value = support::json::parse(text);
  if (!value) {
    fuzz::expect_escaped_message(value.error().display(), "a JSON error is one escaped line");
    return 0;
  }
  fuzz::expect(skips(text), "what the value reader accepts, skipping accepts");
  round_trip(*value, {});
  round_trip(*value, {.sort_keys = true});
  return 0;
}
