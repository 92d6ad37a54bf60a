#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using PasteboardData = std::vector<std::uint8_t>;

// The UTF-8 plain-text type that NSPasteboardTypeString names.
inline constexpr std::string_view NSPasteboardTypeString = "public.utf8-plain-text";
// The file URL type that NSPasteboardTypeFileURL names.
inline constexpr std::string_view NSPasteboardTypeFileURL = "public.file-url";

// An NSPasteboardItem: its types in the order it lists them, each with its
// data or without (a promise that cannot be kept, so dataForType: gives nil).
class PasteboardItem {
 public:
  PasteboardItem() = default;

  std::vector<std::string> types() const;
  std::optional<PasteboardData> dataForType(std::string_view type) const;
  // stringForType:: the data as UTF-16, nothing when there is none or it is
  // not UTF-8.
  std::optional<std::u16string> stringForType(std::string_view type) const;
  // setData:forType: on an item; the type keeps its place when listed already.
  void setDataForType(PasteboardData data, std::string_view type);
  // A listed type whose data cannot be had.
  void addTypeWithoutData(std::string_view type);

  friend bool operator==(const PasteboardItem&, const PasteboardItem&) = default;

 private:
  std::vector<std::pair<std::string, std::optional<PasteboardData>>> entries_;
};

// An NSPasteboard. The change count goes up with every clearContents; writes
// that follow belong to the same change.
class Pasteboard {
 public:
  virtual ~Pasteboard() = default;

  virtual long changeCount() = 0;
  // clearContents: gives the new change count.
  virtual long clearContents() = 0;
  // pasteboardItems: copies of the items in order.
  virtual std::vector<PasteboardItem> pasteboardItems() = 0;
  // stringForType: reads the first item.
  virtual std::optional<std::u16string> stringForType(std::string_view type) = 0;
  // setString:forType: and setData:forType: write into the first item, which
  // they create on an empty pasteboard. The string is UTF-16, as NSString
  // holds it, and is kept as UTF-8 data.
  virtual bool setString(std::u16string_view text, std::string_view type) = 0;
  virtual bool setData(const PasteboardData& data, std::string_view type) = 0;
  // writeObjects: appends the items.
  virtual bool writeObjects(const std::vector<PasteboardItem>& items) = 0;
};

}  // namespace platform
