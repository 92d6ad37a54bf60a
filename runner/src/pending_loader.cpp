#include "runner/pending_loader.hpp"

#include "kost_common/input_decoding.hpp"

namespace runner {

support::Result<kost_common::models::ExecutionRequest, kost_common::KostError> load_request_pending_contracts(
    std::string_view source, kost_common::Logger& logger, bool is_base64) {
  auto text = kost_common::config_parser::decode_request_input_classified(source, is_base64);
  const auto error = text ? kost_common::KostError::config_parse(
                                "Unsupported contract version. Registered versions are: 0.6.0-alpha, "
                                "0.7.0-alpha, 0.8.0-alpha, 0.9.0-alpha, 0.10.0-alpha")
                          : kost_common::KostError::config_parse(std::move(text.error()));
  logger.log_line(error.display());
  return support::Unexpected(error);
}

}  // namespace runner
