#pragma once

// A test with a private TMPDIR, so that temporary files and directories a
// test leaves behind show, and an output directory for the commands it runs
// to write into. Both are removed after the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/posix/temp_paths.hpp"

namespace test_support {

class TmpdirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A path in the output directory.
  std::string out(const std::string& name) const { return (out_ / name).string(); }

  std::filesystem::path root_;  // holds tmp_ and out_
  std::filesystem::path tmp_;   // TMPDIR during the test
  std::filesystem::path out_;

 private:
  support::posix::TempDir root_dir_;
  std::optional<std::string> saved_tmpdir_;
};

}  // namespace test_support
