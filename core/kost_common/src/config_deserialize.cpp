#include "kost_common/config_deserialize.hpp"

#include <array>
#include <utility>

#include "support/text/escape.hpp"

namespace kost_common::config_deserialize {
namespace {

constexpr std::array<std::string_view, 12> kSecretWords = {
    "token",      "password",   "secret", "credential", "apikey", "accesskey",
    "privatekey", "passphrase", "pwd",    "bearer",     "saskey", "connectionstring",
};

bool is_secret_component(std::string_view component) {
  if (component == "user") return true;
  for (auto word : kSecretWords) {
    if (component.find(word) != std::string_view::npos) return true;
  }
  return false;
}

std::string secret_detail(const support::json::Error& error) {
  if (!error.has_position()) return "invalid secret value";
  return "invalid secret value at line " + std::to_string(error.line) + " column " + std::to_string(error.column);
}

// A document of the wrong type names the reader's record type; users are
// told what the document should be instead.
std::string rewrite_root_type_mismatch(std::string detail) {
  constexpr std::string_view marker = ", expected struct ";
  const auto at = detail.rfind(marker);
  if (at == std::string::npos) return detail;
  constexpr std::string_view position = " at line ";
  const auto pos = detail.find(position, at + marker.size());
  std::string out = detail.substr(0, at);
  out += ", expected a configuration object";
  if (pos != std::string::npos) out += detail.substr(pos);
  return out;
}

}  // namespace

bool is_secret_path(std::string_view path) {
  std::string lowered(path);
  for (auto& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  std::string_view rest = lowered;
  while (true) {
    const auto dot = rest.find('.');
    std::string_view component = rest.substr(0, dot);
    component = component.substr(0, component.find('['));
    if (is_secret_component(component)) return true;
    if (dot == std::string_view::npos) return false;
    rest.remove_prefix(dot + 1);
  }
}

ConfigDeserializeError ConfigDeserializeError::from_path_error(std::string rendered_path, support::json::Error error) {
  ConfigDeserializeError result{std::nullopt, std::move(error)};
  if (rendered_path != ".") result.path = std::move(rendered_path);
  return result;
}

std::string ConfigDeserializeError::display() const {
  using support::json::Category;
  const bool secret = path.has_value() && is_secret_path(*path);
  std::string detail = secret ? secret_detail(error) : error.display();
  if (!path && error.category == Category::Data) detail = rewrite_root_type_mismatch(std::move(detail));
  detail = support::text::escape_control_characters(detail);

  switch (error.category) {
    case Category::Syntax:
    case Category::Eof:
      return "Invalid JSON syntax: " + detail;
    case Category::Data:
      if (!path) return "Invalid configuration: " + detail;
      return "Invalid configuration at `" + support::text::escape_control_characters(*path) + "`: " + detail;
    case Category::Io:
      return "Unable to read JSON configuration: " + detail;
  }
  return detail;
}

}  // namespace kost_common::config_deserialize
