#include "platform/sim/pasteboard.hpp"

namespace platform::sim {

std::string utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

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
