#include "kost_common/proxy_env.hpp"

#include <optional>

namespace kost_common::proxy_env {

namespace {

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_slash(char c) { return c == '/' || c == '\\'; }

// Position of the userinfo's closing "@" in the authority, when it marks
// credentials.
std::optional<std::size_t> credentials_at(std::string_view authority) {
  const auto at = authority.rfind('@');
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  if (authority.substr(0, at) == ":") return std::nullopt;
  return at;
}

}  // namespace

std::string normalize_as_the_url_parser_does(std::string_view url) {
  std::string kept;
  kept.reserve(url.size());
  for (const char c : url) {
    if (c != '\t' && c != '\n' && c != '\r') kept += c;
  }
  const auto is_trimmed = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  std::size_t begin = 0;
  std::size_t end = kept.size();
  while (begin < end && is_trimmed(kept[begin])) ++begin;
  while (end > begin && is_trimmed(kept[end - 1])) --end;
  return kept.substr(begin, end - begin);
}

ProxyUrlParts split_proxy_authority(std::string_view url) {
  const std::string text = normalize_as_the_url_parser_does(url);
  const std::string_view view = text;

  std::size_t scheme_end = 0;
  if (!view.empty() && is_ascii_alpha(view[0])) {
    std::size_t i = 1;
    while (i < view.size() &&
           (is_ascii_alpha(view[i]) || is_ascii_digit(view[i]) || view[i] == '+' || view[i] == '-' || view[i] == '.')) {
      ++i;
    }
    if (i < view.size() && view[i] == ':') {
      ++i;
      while (i < view.size() && is_slash(view[i])) ++i;
      scheme_end = i;
    }
  }

  std::size_t authority_end = scheme_end;
  while (authority_end < view.size()) {
    const char c = view[authority_end];
    if (is_slash(c) || c == '?' || c == '#') break;
    ++authority_end;
  }

  return ProxyUrlParts{std::string(view.substr(0, scheme_end)),
                       std::string(view.substr(scheme_end, authority_end - scheme_end)),
                       std::string(view.substr(authority_end))};
}

bool proxy_url_has_credentials(std::string_view url) {
  return credentials_at(split_proxy_authority(url).authority).has_value();
}

std::string redact_proxy_url(std::string_view url) {
  const ProxyUrlParts parts = split_proxy_authority(url);
  const auto at = credentials_at(parts.authority);
  if (!at) return std::string(url);
  return parts.scheme_part + "***@" + parts.authority.substr(*at + 1) + parts.rest;
}

}  // namespace kost_common::proxy_env
