#include "platform/url.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "support/text/utf8.hpp"

namespace platform {

namespace {

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return (std::tolower(static_cast<unsigned char>(c)) - 'a') + 10;
}

// Unreserved, general and sub-delimiters, and '%' (checked apart).
bool isUrlCharacter(char16_t c) {
  if (c >= 0x80) return false;
  if (std::isalnum(static_cast<unsigned char>(c))) return true;
  return std::u16string_view(u"-._~:/?#[]@!$&'()*+,;=%").find(c) != std::u16string_view::npos;
}

bool isSchemeCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::optional<URL> URL::withString(std::u16string_view text) {
  std::string ascii;
  ascii.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!isUrlCharacter(text[i])) return std::nullopt;
    ascii.push_back(static_cast<char>(text[i]));
  }
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    if (ascii[i] == '%' && (i + 2 >= ascii.size() || !isHexDigit(ascii[i + 1]) || !isHexDigit(ascii[i + 2]))) {
      return std::nullopt;
    }
  }
  std::string_view rest = ascii;
  std::string scheme;
  auto colon = rest.find(':');
  if (colon != std::string_view::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(rest.front())) &&
      std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(colon), isSchemeCharacter)) {
    scheme = rest.substr(0, colon);
    rest.remove_prefix(colon + 1);
  }
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    auto slash = rest.find('/', 2);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  return URL(std::move(scheme), std::string(rest));
}

bool URL::isFileURL() const {
  return scheme_.size() == 4 && std::equal(scheme_.begin(), scheme_.end(), "file", [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

std::optional<std::string> URL::path() const {
  std::string decoded;
  decoded.reserve(path_.size());
  for (std::size_t i = 0; i < path_.size(); ++i) {
    if (path_[i] == '%') {
      decoded.push_back(static_cast<char>(hexValue(path_[i + 1]) * 16 + hexValue(path_[i + 2])));
      i += 2;
    } else {
      decoded.push_back(path_[i]);
    }
  }
  if (!support::text::is_valid_utf8(decoded)) return std::nullopt;
  if (decoded.size() > 1 && decoded.back() == '/') decoded.pop_back();
  return decoded;
}

}  // namespace platform
