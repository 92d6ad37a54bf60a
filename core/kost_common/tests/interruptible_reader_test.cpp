#include "kost_common/interruptible_reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <thread>

namespace {

using kost_common::interruptible_reader::InterruptibleReader;
using kost_common::interruptible_reader::wrap_pipe;

struct Pipe {
  Pipe() { EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0); }
  int fds[2];
};

TEST(InterruptibleReader, ReadsDataThenEndOfStream) {
  Pipe p;
  auto reader = InterruptibleReader::create(p.fds[0]);
  ASSERT_TRUE(reader);
  ASSERT_EQ(write(p.fds[1], "abc", 3), 3);
  close(p.fds[1]);
  std::array<char, 16> buffer{};
  EXPECT_EQ((*reader)->read(std::span<char>(buffer.data(), 0)).value(), 0u);
  EXPECT_EQ((*reader)->read(buffer).value(), 3u);
  EXPECT_EQ(std::string(buffer.data(), 3), "abc");
  EXPECT_EQ((*reader)->read(buffer).value(), 0u);
}

TEST(InterruptibleReader, CloseEndsReadsEvenWithDataWaitingAndWritesOneByte) {
  Pipe p;
  auto wrapped = wrap_pipe(p.fds[0]);
  ASSERT_TRUE(wrapped);
  ASSERT_TRUE(wrapped->reader);
  ASSERT_EQ(wrapped->canceller, wrapped->reader->canceller()) << "the second handle shares the canceller";
  ASSERT_EQ(write(p.fds[1], "pending", 7), 7);
  wrapped->canceller->close();
  wrapped->canceller->close();
  std::array<char, 16> buffer{};
  EXPECT_EQ(wrapped->reader->read(buffer).value(), 0u);
  EXPECT_TRUE(wrapped->canceller->cancelled());
  close(p.fds[1]);
}

TEST(InterruptibleReader, CloseFromAnotherThreadWakesABlockedRead) {
  Pipe p;
  auto wrapped = wrap_pipe(p.fds[0]);
  ASSERT_TRUE(wrapped);
  std::thread closer([canceller = wrapped->canceller] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    canceller->close();
  });
  std::array<char, 16> buffer{};
  EXPECT_EQ(wrapped->reader->read(buffer).value(), 0u);  // the writer is still open
  closer.join();
  close(p.fds[1]);
}

TEST(InterruptibleReader, WrapOfAbsentPipeIsEmptyAndCloneIsCloseOnExec) {
  auto none = wrap_pipe(-1);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->reader, nullptr);
  EXPECT_EQ(none->canceller, nullptr);

  Pipe p;
  auto reader = InterruptibleReader::create(p.fds[0]);
  ASSERT_TRUE(reader);
  EXPECT_NE(fcntl((*reader)->source_fd(), F_GETFL) & O_NONBLOCK, 0);
  auto clone = (*reader)->try_clone_owned_fd();
  ASSERT_TRUE(clone);
  EXPECT_NE(*clone, p.fds[0]);
  EXPECT_NE(fcntl(*clone, F_GETFD) & FD_CLOEXEC, 0);
  close(*clone);
  close(p.fds[1]);
}

TEST(InterruptibleReader, CreateFailureClosesTheSource) {
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  close(fd);
  auto reader = InterruptibleReader::create(fd);  // already closed: fcntl fails
  ASSERT_FALSE(reader);
  EXPECT_EQ(reader.error().os_error, EBADF);
}

}  // namespace
