#include "kost_common/script_runner.hpp"
#include "support/posix/text_output.hpp"

#include <gtest/gtest.h>

namespace {

using kost_common::Logger;
using kost_common::ScriptResponse;
using kost_common::script_runner::emit_backend_error_envelope;
using kost_common::script_runner::handle_dry_run_exit;

ScriptResponse response(int exit_code, std::string error, std::string extended_error = {}) {
  ScriptResponse r;
  r.exit_code = exit_code;
  r.error = std::move(error);
  r.extended_error = std::move(extended_error);
  return r;
}

TEST(BackendErrorEnvelope, WrittenOnlyForFailuresWithAnErrorText) {
  const std::pair<ScriptResponse, std::string> cases[] = {
      {response(0, ""), ""},
      {response(3, ""), ""},
      {response(0, "ignored when the command succeeded"), ""},
      {response(-1, "spawn failed"), "{\"error\":{\"code\":\"backend_error\",\"message\":\"spawn failed\"}}\n"},
      {response(-1, "spawn failed", "errno 2"),
       "{\"error\":{\"code\":\"backend_error\",\"extended_error\":\"errno 2\",\"message\":\"spawn failed\"}}\n"},
      {response(7, "a\"b\\c\nd\x01\xC3\xA9"),
       "{\"error\":{\"code\":\"backend_error\",\"message\":\"a\\\"b\\\\c\\nd\\u0001\xC3\xA9\"}}\n"},
  };
  for (const auto& [r, expected] : cases) {
    support::posix::StringOutput err;
    emit_backend_error_envelope(r, err);
    EXPECT_EQ(err.text(), expected) << r.error;
  }
}

TEST(DryRunExit, WritesVerdictThenCapturedLog) {
  for (const auto& [code, verdict] : {std::pair{0, "Dry run completed. Result: validation passed\n"},
                                      std::pair{-1, "Dry run completed. Result: validation failed\n"}}) {
    Logger logger(true);
    logger.log_line("earlier");
    support::posix::StringOutput out;
    EXPECT_EQ(handle_dry_run_exit(response(code, "x"), logger, out), code);
    EXPECT_EQ(out.text(), std::string("earlier\n") + verdict);
    EXPECT_EQ(std::string(verdict).size(), 45u);
  }
}

TEST(ScriptResponse, ErrorOnlyCopiesTheMessageIntoStderr) {
  auto r = ScriptResponse::error_only("x");
  EXPECT_EQ(r.exit_code, -1);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.stdout_text, "");
  EXPECT_EQ(r.stderr_text, "x");
  EXPECT_EQ(r.error, "x");
  EXPECT_EQ(r.extended_error, "");
  EXPECT_FALSE(r.output_metadata.has_value());
}

}  // namespace
