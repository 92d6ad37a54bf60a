#include "seatbelt_common/secure_temp_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>

#include "launch_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using launch_test::entries;
using seatbelt_common::seatbelt_runner::write_secure_temp_file;

class SecureTempFile : public launch_test::LaunchFixture {};

TEST_F(SecureTempFile, IsOwnedByItsResultAndGoesWithIt) {
  {
    auto file = write_secure_temp_file("sarn_sb_profile_", "(version 1)\n", 0600);
    ASSERT_TRUE(file) << file.error().display();
    EXPECT_EQ(fs::path(file->path()).parent_path(), tmp_);
    EXPECT_EQ(launch_test::read_file(file->path()), "(version 1)\n");
  }
  EXPECT_EQ(entries(tmp_), std::vector<std::string>{});
}

// A write that stops part-way (a full disk, an I/O error, here the file-size
// limit) must not leave a cut-short file behind.
TEST_F(SecureTempFile, AWriteFailingPartWayLeavesNoFile) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved_action {};
  sigaction(SIGXFSZ, &ignore, &saved_action);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

  auto file = write_secure_temp_file("sarn_sb_helper_", std::string(100000, 'x'), 0700);

  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &saved_action, nullptr);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().os_error, EFBIG) << file.error().display();
  EXPECT_EQ(entries(tmp_), std::vector<std::string>{});
}

}  // namespace
