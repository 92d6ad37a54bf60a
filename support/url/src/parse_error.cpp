#include "support/url/parse_error.hpp"

namespace support::url {

std::string_view ParseError::message() const {
  switch (kind_) {
    case ParseErrorKind::relative_url_without_base:
      return "relative URL without a base";
    case ParseErrorKind::empty_host:
      return "empty host";
    case ParseErrorKind::invalid_domain:
      return "invalid international domain name";
    case ParseErrorKind::invalid_port:
      return "invalid port number";
    case ParseErrorKind::invalid_ipv4:
      return "invalid IPv4 address";
    case ParseErrorKind::invalid_ipv6:
      return "invalid IPv6 address";
    case ParseErrorKind::invalid_domain_character:
      return "invalid domain character";
  }
  return "invalid URL";
}

}  // namespace support::url
