#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/pasteboard.hpp"

namespace platform {

// The object an application names with setServicesProvider:. The system calls
// it on the main thread when the user picks one of the application's Services
// entries, with the pasteboard holding the selection, the entry's user data,
// and a place for an error text (null when the caller wants none).
class ServicesProvider {
 public:
  virtual ~ServicesProvider() = default;
  // sendText:userData:error:
  virtual void sendText(Pasteboard& pboard, std::string_view userData, std::string* error) = 0;
  // sendFiles:userData:error:
  virtual void sendFiles(Pasteboard& pboard, std::string_view userData, std::string* error) = 0;
};

// The shared application object, NSApp.
class Application {
 public:
  virtual ~Application() = default;
  // Whether NSApp exists yet: it is nil until the host has made its
  // application object.
  virtual bool sharedApplicationExists() = 0;
  // setServicesProvider:; null removes the provider.
  virtual void setServicesProvider(std::shared_ptr<ServicesProvider> provider) = 0;
  // NSUpdateDynamicServices: the system reads the Services entries again.
  virtual void updateDynamicServices() = 0;
};

}  // namespace platform
