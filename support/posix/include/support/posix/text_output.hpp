#pragma once

#include <string>
#include <string_view>

// Where a program's messages go. Each write is complete when it returns, so
// the text keeps its place among what the program's children print on the
// same descriptor. (A C++ stream would do the same with a flush after every
// write, but its first use sets up every locale facet, a noticeable part of
// a short program's start-up.)
namespace support::posix {

class TextOutput {
 public:
  virtual ~TextOutput() = default;
  virtual void write(std::string_view text) = 0;
};

// A descriptor, written without buffering. A failing write is dropped, as a
// stream's would be.
class DescriptorOutput final : public TextOutput {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd) {}
  void write(std::string_view text) override;

 private:
  int fd_;
};

// Text kept in memory, for a caller that looks at it afterwards.
class StringOutput final : public TextOutput {
 public:
  void write(std::string_view text) override { text_ += text; }
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

// The process's standard output and standard error.
TextOutput& standard_output();
TextOutput& standard_error();

}  // namespace support::posix
