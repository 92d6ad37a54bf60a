#pragma once

#include <node_api.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/application.hpp"

namespace shareline {

// The longest selection handed on, in UTF-16 code units.
inline constexpr std::size_t kLargestSelection = 1048576;

// The application's Services provider: it answers the host's two Services
// messages by queueing their payload, without blocking, on the thread-safe
// functions that lead to JavaScript. The messages come on the main thread,
// and only the main thread sets the two functions, so they need no lock.
class VeltoTextService final : public platform::ServicesProvider {
 public:
  // Both are owned by the module, not by the provider.
  napi_threadsafe_function callback = nullptr;       // selected text
  napi_threadsafe_function filesCallback = nullptr;  // selected files

  void sendText(platform::Pasteboard& pboard, std::string_view userData, std::string* error) override;
  void sendFiles(platform::Pasteboard& pboard, std::string_view userData, std::string* error) override;
};

}  // namespace shareline
