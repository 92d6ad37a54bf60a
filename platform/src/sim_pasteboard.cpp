#include "platform/sim/pasteboard.hpp"

#include "support/text/utf16.hpp"

namespace platform::sim {

std::string utf8FromUtf16(std::u16string_view text) { return support::text::utf8_from_utf16(text); }

void SimPasteboard::reset() {
  std::scoped_lock lock(mutex_);
  changeCount_ = 0;
  items_.clear();
}

long SimPasteboard::changeCount() {
  std::scoped_lock lock(mutex_);
  return changeCount_;
}

long SimPasteboard::clearContents() {
  std::scoped_lock lock(mutex_);
  items_.clear();
  return ++changeCount_;
}

std::vector<PasteboardItem> SimPasteboard::pasteboardItems() {
  std::scoped_lock lock(mutex_);
  return items_;
}

std::optional<std::u16string> SimPasteboard::stringForType(std::string_view type) {
  std::scoped_lock lock(mutex_);
  if (items_.empty()) return std::nullopt;
  return items_.front().stringForType(type);
}

bool SimPasteboard::setString(std::u16string_view text, std::string_view type) {
  std::string utf8 = utf8FromUtf16(text);
  return setData(PasteboardData(utf8.begin(), utf8.end()), type);
}

bool SimPasteboard::setData(const PasteboardData& data, std::string_view type) {
  std::scoped_lock lock(mutex_);
  if (items_.empty()) items_.emplace_back();
  items_.front().setDataForType(data, type);
  return true;
}

bool SimPasteboard::writeObjects(const std::vector<PasteboardItem>& items) {
  std::scoped_lock lock(mutex_);
  items_.insert(items_.end(), items.begin(), items.end());
  return true;
}

}  // namespace platform::sim
