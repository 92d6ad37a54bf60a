#include "velto_text_service.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "platform/character_set.hpp"
#include "platform/url.hpp"

namespace shareline {

namespace {

constexpr std::string_view kSelectionTooLarge =
    "The selection is too large to transfer. Select less text and try again.";
constexpr std::string_view kNoSelectedText = "Select some text to send to Velto.";
constexpr std::string_view kTextNotReceived = "Velto could not receive the selected text. Please try again.";
constexpr std::string_view kNoSelectedFiles = "Select files to attach to Velto.";
constexpr std::string_view kFilesNotReceived = "Velto could not receive the selected files. Please try again.";

void fail(std::string* error, std::string_view text) {
  if (error) *error = text;
}

// Hands the payload to the function; on success the call into JavaScript
// owns it, else it is freed here.
template <class Payload>
bool queue(napi_threadsafe_function function, std::unique_ptr<Payload> payload) {
  if (!function || napi_call_threadsafe_function(function, payload.get(), napi_tsfn_nonblocking) != napi_ok) {
    return false;
  }
  (void)payload.release();
  return true;
}

}  // namespace

void VeltoTextService::sendText(platform::Pasteboard& pboard, std::string_view /*userData*/, std::string* error) {
  auto text = pboard.stringForType(platform::NSPasteboardTypeString);
  if (text && text->size() > kLargestSelection) return fail(error, kSelectionTooLarge);
  if (!text || platform::trimmingWhitespaceAndNewlines(*text).empty()) return fail(error, kNoSelectedText);
  // The text goes on untrimmed: leading blanks may matter to the host.
  if (!queue(callback, std::make_unique<std::u16string>(std::move(*text)))) fail(error, kTextNotReceived);
}

void VeltoTextService::sendFiles(platform::Pasteboard& pboard, std::string_view /*userData*/, std::string* error) {
  std::vector<std::string> paths;
  for (const auto& item : pboard.pasteboardItems()) {
    auto text = item.stringForType(platform::NSPasteboardTypeFileURL);
    auto url = text ? platform::URL::withString(*text) : std::nullopt;
    if (!url || !url->isFileURL()) continue;
    if (auto path = url->path(); path && !path->empty()) paths.push_back(std::move(*path));
  }
  if (paths.empty()) return fail(error, kNoSelectedFiles);
  if (!queue(filesCallback, std::make_unique<std::vector<std::string>>(std::move(paths)))) {
    fail(error, kFilesNotReceived);
  }
}

}  // namespace shareline
