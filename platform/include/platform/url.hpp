#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// An NSURL made by URLWithString:, as far as file URLs need it.
class URL {
 public:
  // URLWithString:: nothing when the text is not a URL reference of RFC 3986
  // (a character outside that syntax, a broken percent escape).
  static std::optional<URL> withString(std::u16string_view text);

  // isFileURL: the scheme is "file", in any case.
  bool isFileURL() const;
  // path: the path component with its percent escapes decoded and a trailing
  // slash removed ("/" itself stays); nothing when the decoded bytes are not
  // UTF-8. A URL without a path component gives an empty path.
  std::optional<std::string> path() const;

 private:
  URL(std::string scheme, std::string path) : scheme_(std::move(scheme)), path_(std::move(path)) {}

  std::string scheme_;  // empty for a relative reference
  std::string path_;    // still escaped
};

}  // namespace platform
