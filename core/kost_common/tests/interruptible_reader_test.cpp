#include "kost_common/interruptible_reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

#include "support/posix/io.hpp"
#include "support/posix/unique_fd.hpp"
#include "test_support/blocked_thread.hpp"

namespace {

using kost_common::interruptible_reader::InterruptibleReader;
using kost_common::interruptible_reader::wrap_pipe;
using support::posix::Pipe;

Pipe make_pipe() {
  auto pipe = support::posix::make_pipe();
  EXPECT_TRUE(pipe);
  return pipe ? std::move(*pipe) : Pipe{};
}

TEST(InterruptibleReader, ReadsDataThenEndOfStream) {
  Pipe p = make_pipe();
  auto reader = InterruptibleReader::create(std::move(p.read));
  ASSERT_TRUE(reader);
  ASSERT_TRUE(support::posix::write_all(p.write.get(), "abc"));
  p.write.reset();
  std::array<char, 16> buffer{};
  EXPECT_EQ((*reader)->read(std::span<char>(buffer.data(), 0)).value(), 0u);
  EXPECT_EQ((*reader)->read(buffer).value(), 3u);
  EXPECT_EQ(std::string(buffer.data(), 3), "abc");
  EXPECT_EQ((*reader)->read(buffer).value(), 0u);
}

TEST(InterruptibleReader, CloseEndsReadsEvenWithDataWaitingAndWritesOneByte) {
  Pipe p = make_pipe();
  auto wrapped = wrap_pipe(std::move(p.read));
  ASSERT_TRUE(wrapped);
  ASSERT_TRUE(wrapped->reader);
  ASSERT_EQ(wrapped->canceller, wrapped->reader->canceller()) << "the second handle shares the canceller";
  ASSERT_TRUE(support::posix::write_all(p.write.get(), "pending"));
  wrapped->canceller->close();
  wrapped->canceller->close();
  std::array<char, 16> buffer{};
  EXPECT_EQ(wrapped->reader->read(buffer).value(), 0u);
  EXPECT_TRUE(wrapped->canceller->cancelled());
}

TEST(InterruptibleReader, CloseFromAnotherThreadWakesABlockedRead) {
  Pipe p = make_pipe();  // the write end stays open: only the close can end the read
  auto wrapped = wrap_pipe(std::move(p.read));
  ASSERT_TRUE(wrapped);
  std::atomic<pid_t> reader_id{0};
  support::Result<std::size_t, kost_common::sandbox_process::ProcessError> got = 1;
  std::thread reading([&] {
    reader_id = test_support::current_thread_id();
    std::array<char, 16> buffer{};
    got = wrapped->reader->read(buffer);
  });
  while (reader_id == 0) std::this_thread::yield();
  test_support::wait_until_blocked(reader_id, test_support::poll_calls());
  wrapped->canceller->close();
  reading.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, 0u);
}

TEST(InterruptibleReader, WrapOfAbsentPipeIsEmptyAndCloneIsCloseOnExec) {
  auto none = wrap_pipe(support::posix::UniqueFd());
  ASSERT_TRUE(none);
  EXPECT_EQ(none->reader, nullptr);
  EXPECT_EQ(none->canceller, nullptr);

  Pipe p = make_pipe();
  const int source = p.read.get();
  auto reader = InterruptibleReader::create(std::move(p.read));
  ASSERT_TRUE(reader);
  EXPECT_EQ((*reader)->source_fd(), source);
  EXPECT_NE(fcntl(source, F_GETFL) & O_NONBLOCK, 0);
  auto clone = (*reader)->try_clone_owned_fd();
  ASSERT_TRUE(clone);
  EXPECT_NE(clone->get(), source);
  EXPECT_NE(fcntl(clone->get(), F_GETFD) & FD_CLOEXEC, 0);
}

TEST(InterruptibleReader, CreateReportsTheErrno) {
  auto reader = InterruptibleReader::create(support::posix::UniqueFd());  // nothing to read: fcntl fails
  ASSERT_FALSE(reader);
  EXPECT_EQ(reader.error().os_error, EBADF);
}

}  // namespace
