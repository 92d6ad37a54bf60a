#include "support/text/os_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(OsErrorText, AppendsTheErrorNumber) {
  EXPECT_EQ(support::text::os_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(support::text::os_error_text(EISDIR), "Is a directory (os error 21)");
  EXPECT_EQ(support::text::os_error_text(EACCES), "Permission denied (os error 13)");
}

}  // namespace
