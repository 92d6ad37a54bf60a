#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/application.hpp"

// Test-only scripting of the simulated desktop. Product code never includes
// this header.
namespace platform::sim {

// What a Services message came to.
struct ServiceAnswer {
  // A provider was set and answers the message.
  bool delivered = false;
  // The error text the provider stored.
  std::optional<std::string> error{};
};

// The simulated shared application object and its Services provider.
class SimApplication final : public Application {
 public:
  // No application object yet and no Services update counted. A provider
  // stays: it belongs to the module that set it, like an observer.
  void reset();
  void setSharedApplicationExists(bool exists);
  bool hasServicesProvider() const;
  // How many times NSUpdateDynamicServices was called.
  int dynamicServicesUpdates() const;
  // Sends the Services message "sendText" or "sendFiles" as the system does
  // when the user picks an entry: to the provider, on the calling thread
  // (tests call it on the main thread, as the system does), with a pasteboard
  // of its own holding `items`, the entry's user data, and a place for the
  // error text unless `withErrorSlot` is false.
  ServiceAnswer performService(std::string_view message, const std::vector<PasteboardItem>& items,
                               std::string_view userData, bool withErrorSlot = true);

  bool sharedApplicationExists() override;
  void setServicesProvider(std::shared_ptr<ServicesProvider> provider) override;
  void updateDynamicServices() override;

 private:
  mutable std::mutex mutex_;
  bool exists_ = false;
  std::shared_ptr<ServicesProvider> provider_;
  int updates_ = 0;
};

}  // namespace platform::sim
