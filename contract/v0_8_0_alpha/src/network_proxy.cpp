#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "contract/v0_8_0_alpha/network.hpp"
#include "support/json/choice_reader.hpp"

namespace support::json {

using sarn_config_contract::published::v0_8_0_alpha::network::NetworkProxy;

ReadResult<NetworkProxy> ValueReader<NetworkProxy>::read(TrackedReader& tr) {
  static constexpr std::array<std::string_view, 3> kAlternatives = {"localhost", "builtinTestServer", "url"};
  NetworkProxy proxy;
  auto read = read_choice(tr, kAlternatives, [&](std::size_t chosen) -> ReadResult<void> {
    switch (chosen) {
      case 0: {
        auto port = read_nonzero_u16_value(tr);
        if (!port) return std::unexpected(std::move(port.error()));
        proxy.choice = NetworkProxy::Localhost{*port};
        return {};
      }
      case 1: {
        auto flag = read_bool_value(tr);
        if (!flag) return std::unexpected(std::move(flag.error()));
        // Placed, like every refusal of a value read, by the enclosing record.
        if (!*flag) {
          return std::unexpected(
              Error::data(std::string(sarn_config_contract::published::v0_8_0_alpha::network::kExpectedTrueText)));
        }
        proxy.choice = NetworkProxy::BuiltinTestServer{};
        return {};
      }
      default:
        break;
    }
    auto url = read_string_value(tr);
    if (!url) return std::unexpected(std::move(url.error()));
    proxy.choice = NetworkProxy::Url{std::move(*url)};
    return {};
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return proxy;
}

}  // namespace support::json
