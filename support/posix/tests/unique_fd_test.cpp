#include "support/posix/unique_fd.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

namespace {

using support::posix::UniqueFd;

bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

bool close_on_exec(int fd) { return (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

TEST(UniqueFd, ClosesWhatItHoldsExactlyOnce) {
  auto pipe = support::posix::make_pipe();
  ASSERT_TRUE(pipe);
  const int read_end = pipe->read.get();
  const int write_end = pipe->write.get();
  EXPECT_TRUE(close_on_exec(read_end) && close_on_exec(write_end));
  {
    UniqueFd moved = std::move(pipe->read);
    EXPECT_FALSE(pipe->read);
    EXPECT_EQ(moved.get(), read_end);
    UniqueFd assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(is_open(read_end));
  }
  EXPECT_FALSE(is_open(read_end)) << "the last owner closed it";

  const int kept = pipe->write.release();
  EXPECT_FALSE(pipe->write);
  EXPECT_TRUE(is_open(kept)) << "a released descriptor stays open";
  UniqueFd owner(kept);
  owner.reset();
  EXPECT_FALSE(is_open(kept));

  UniqueFd closing(pipe->read.release());
  EXPECT_EQ(closing.close().error(), EBADF) << "close's own error is reported";
  EXPECT_FALSE(closing);
}

TEST(UniqueFd, OpenAndDuplicateAreCloseOnExecAndReportTheErrno) {
  auto opened = support::posix::open_fd("/dev/null", O_RDONLY);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(close_on_exec(opened->get()));
  auto copy = support::posix::duplicate_fd(opened->get());
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->get(), opened->get());
  EXPECT_TRUE(close_on_exec(copy->get()));

  auto missing = support::posix::open_fd("/nonexistent/file", O_RDONLY);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), ENOENT);
  const int closed = copy->get();
  copy->reset();
  EXPECT_EQ(support::posix::duplicate_fd(closed).error(), EBADF);
  EXPECT_EQ(support::posix::set_nonblocking(closed).error(), EBADF);
  ASSERT_TRUE(support::posix::set_nonblocking(opened->get()));
  EXPECT_NE(fcntl(opened->get(), F_GETFL) & O_NONBLOCK, 0);
}

}  // namespace
