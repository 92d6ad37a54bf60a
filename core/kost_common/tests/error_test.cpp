#include "kost_common/error.hpp"
#include "kost_common/sarn_error.hpp"

#include <gtest/gtest.h>

namespace {

using kost_common::KostError;
using kost_common::SarnError;
using kost_common::SarnErrorCode;

TEST(KostError, DisplaysFixedPrefixPerKind) {
  const std::pair<KostError, const char*> cases[] = {
      {KostError::config_parse("m"), "Configuration parse error: m"},
      {KostError::validation("m"), "Validation error: m"},
      {KostError::process("m"), "Process error: m"},
      {KostError::io("m"), "IO error: m"},
      {KostError::firewall("m"), "Firewall error: m"},
      {KostError::filesystem_policy("m"), "Filesystem policy error: m"},
      {KostError::filesystem_tool_missing(), "Filesystem policy error: bfscfg.exe is not available on this host"},
      {KostError::initialization("m"), "Initialization error: m"},
      {KostError::network_proxy("m"), "Network proxy error: m"},
      {KostError::string_conversion("m"), "String conversion error: m"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.display(), text);
  // The message goes in unchanged, control characters included.
  EXPECT_EQ(KostError::io("a\nb {}").display(), "IO error: a\nb {}");
}

TEST(SarnError, DisplaysCodeMessageAndOptionalDetail) {
  EXPECT_EQ(SarnError(SarnErrorCode::MalformedRequest, "Unsupported phase").display(),
            "malformed_request: Unsupported phase");
  EXPECT_EQ(SarnError(SarnErrorCode::BackendError, "boom", {"api", std::nullopt}).display(),
            "backend_error: boom [api]");
  EXPECT_EQ(SarnError(SarnErrorCode::StaleId, "gone", {"api", "E42"}).display(), "stale_id: gone [api E42]");
}

TEST(SarnErrorCode, TextsInDeclarationOrder) {
  const char* texts[] = {"malformed_request", "unsupported_containment",
                         "unsupported_phase", "backend_unavailable",
                         "malformed_id",      "stale_id",
                         "not_provisioned",   "not_started",
                         "already_started",   "already_stopped",
                         "policy_validation", "backend_error"};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(kost_common::sarn_error::code_text(static_cast<SarnErrorCode>(i)), texts[i]);
  }
}

}  // namespace
