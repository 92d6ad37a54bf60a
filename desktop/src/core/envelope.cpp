#include "core/envelope.hpp"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "support/json/writer.hpp"
#include "support/text/utf8.hpp"

namespace deskpilot {

using support::json::Array;
using support::json::Object;

Value failed(std::string_view message) { return failed("internal", message); }

Value failed(std::string_view code, std::string_view message) {
  return Object{{"outcome", "failed"}, {"code", code}, {"message", message}};
}

// Function-local statics give the platform's one-time initialisation: built
// on first use, read-only afterwards.
const Value& okResult() {
  static const Value v = Object{{"outcome", "ok"}};
  return v;
}

const Value& cancelledResult() {
  static const Value v = Object{{"outcome", "cancelled"}};
  return v;
}

const Value& accessibilityMissing() {
  static const Value v = Object{{"outcome", "permission_missing"}, {"missing", Array{Value("accessibility")}}};
  return v;
}

const Value& unsupportedResult() {
  static const Value v = Object{{"outcome", "unsupported"}};
  return v;
}

const Value& menuPolicyDenied() {
  static const Value v = Object{{"outcome", "policy_denied"}, {"message", kMenuPolicyDeniedMessage}};
  return v;
}

std::string encodeText(const Value& result) {
  std::string text;
  if (result.is_object() || result.is_array()) {
    if (auto written = support::json::write(result)) text = std::move(*written);
  }
  if (text.empty()) text = support::json::write(failed(kResultNotJson)).value();
  // Nearly every result is well-formed already and goes out as it is.
  if (support::text::is_valid_utf8(text)) return text;
  return support::text::repair_utf8(text);
}

namespace {

char* copyOut(const std::string& text) {
  auto* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (!out) return nullptr;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace

char* encode(const Value& result) {
  // A result is written once, straight into the storage it is handed out in
  // (the observation of a big window is large), neither counted first nor
  // copied out of a string.
  if (result.is_object() || result.is_array()) {
    if (auto written = support::json::write_malloced(result)) {
      if (!written->text) return nullptr;
      if (support::text::is_valid_utf8(std::string_view(written->text, written->size))) return written->text;
      std::free(written->text);
    }
  }
  // A result that cannot be written, or whose text needs repair.
  return copyOut(encodeText(result));
}

}  // namespace deskpilot
