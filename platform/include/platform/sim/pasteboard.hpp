#pragma once

#include <mutex>
#include <vector>

#include "platform/pasteboard.hpp"

// Test-only scripting of the simulated desktop. Product code never includes
// this header.
namespace platform::sim {

// The simulated general pasteboard. Tests copy like a user does through the
// same calls: clearContents, then writes.
class SimPasteboard final : public Pasteboard {
 public:
  // Empty, change count 0.
  void reset();

  long changeCount() override;
  long clearContents() override;
  std::vector<PasteboardItem> pasteboardItems() override;
  std::optional<std::u16string> stringForType(std::string_view type) override;
  bool setString(std::u16string_view text, std::string_view type) override;
  bool setData(const PasteboardData& data, std::string_view type) override;
  bool writeObjects(const std::vector<PasteboardItem>& items) override;

 private:
  mutable std::mutex mutex_;
  long changeCount_ = 0;
  std::vector<PasteboardItem> items_;
};

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf8FromUtf16(std::u16string_view text);

}  // namespace platform::sim
