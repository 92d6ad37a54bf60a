#include "support/posix/io.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "support/posix/temp_paths.hpp"
#include "support/posix/text_output.hpp"
#include "support/posix/unique_fd.hpp"
#include "test_support/blocked_thread.hpp"

namespace {

using support::posix::make_pipe;
using test_support::current_thread_id;
using test_support::wait_until_blocked;

// A SIGUSR1 handler installed without SA_RESTART, so the signal interrupts a
// blocked call instead of letting the kernel restart it.
class InterruptingSignal {
 public:
  InterruptingSignal() {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, &saved_);
  }
  ~InterruptingSignal() { sigaction(SIGUSR1, &saved_, nullptr); }

 private:
  struct sigaction saved_ {};
};

std::string pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 23);
  return text;
}

TEST(WriteAll, DeliversEveryByteThroughPartialAndInterruptedWrites) {
  InterruptingSignal signal;
  auto pipe = make_pipe();
  ASSERT_TRUE(pipe);
  const std::string text = pattern(1 << 20);  // far more than a pipe holds
  std::atomic<pid_t> writer_id{0};
  support::Result<void, int> written;
  std::thread writer([&] {
    writer_id = current_thread_id();
    written = support::posix::write_all(pipe->write.get(), text);
  });
  while (writer_id == 0) std::this_thread::yield();
  // Stopped with the pipe full and part of the text taken, the write returns
  // short; stopped again before taking anything, it fails with EINTR.
  for (int i = 0; i < 2; ++i) {
    wait_until_blocked(writer_id, {SYS_write});
    pthread_kill(writer.native_handle(), SIGUSR1);
  }
  std::string received(text.size(), '\0');
  auto got = support::posix::read_full(pipe->read.get(), received);
  writer.join();
  ASSERT_TRUE(written) << written.error();
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, text.size());
  EXPECT_TRUE(received == text) << "every byte, in order";
}

TEST(DescriptorOutput, EachWriteIsOnTheDescriptorWhenItReturns) {
  auto pipe = make_pipe(O_NONBLOCK).value();
  support::posix::DescriptorOutput output(pipe.write.get());
  output.write("first line\n");
  char got[64] = {};
  // Nothing is held back in a buffer: the bytes can be read at once.
  EXPECT_EQ(read(pipe.read.get(), got, sizeof got), 11);
  EXPECT_STREQ(got, "first line\n");
  output.write("");
  EXPECT_EQ(read(pipe.read.get(), got, sizeof got), -1);
  EXPECT_EQ(errno, EAGAIN);
}

TEST(ReadFull, RetriesAnInterruptedReadAndStopsAtTheEnd) {
  InterruptingSignal signal;
  auto pipe = make_pipe();
  ASSERT_TRUE(pipe);
  std::atomic<pid_t> reader_id{0};
  std::string buffer(8, '\0');
  support::Result<std::size_t, int> got;
  std::thread reader([&] {
    reader_id = current_thread_id();
    got = support::posix::read_full(pipe->read.get(), buffer);
  });
  while (reader_id == 0) std::this_thread::yield();
  wait_until_blocked(reader_id, {SYS_read});
  pthread_kill(reader.native_handle(), SIGUSR1);
  wait_until_blocked(reader_id, {SYS_read});
  ASSERT_TRUE(support::posix::write_all(pipe->write.get(), "abc"));
  pipe->write.reset();
  reader.join();
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(*got, 3u);
  EXPECT_EQ(buffer.substr(0, 3), "abc");
}

TEST(ReadFile, ReadsEverythingOrGivesTheErrno) {
  auto dir = support::posix::TempDir::create("posix_io_");
  ASSERT_TRUE(dir);
  const std::string path = dir->path() + "/f";
  const std::string text = pattern(200000);
  {
    auto file = support::posix::open_fd(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_TRUE(file);
    ASSERT_TRUE(support::posix::write_all(file->get(), text));
  }
  EXPECT_EQ(support::posix::read_file(path).value(), text);
  EXPECT_EQ(support::posix::read_file(dir->path() + "/missing").error(), ENOENT);
  EXPECT_EQ(support::posix::read_file(dir->path()).error(), EISDIR);
}

TEST(WriteSomeToPipe, AGoneReaderGivesEpipeAndNoSignal) {
  auto pipe = make_pipe();
  ASSERT_TRUE(pipe);
  pipe->read.reset();
  auto sent = support::posix::write_some_to_pipe(pipe->write.get(), "late");
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error(), EPIPE);
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "the SIGPIPE of the write is taken away";

  // A SIGPIPE that was pending before belongs to someone else and stays.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t saved;
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &saved);
  pthread_kill(pthread_self(), SIGPIPE);
  EXPECT_EQ(support::posix::write_some_to_pipe(pipe->write.get(), "late").error(), EPIPE);
  sigpending(&pending);
  EXPECT_TRUE(sigismember(&pending, SIGPIPE));
  const timespec now{0, 0};
  sigtimedwait(&pipe_signal, nullptr, &now);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

}  // namespace
