#include "platform/sim/application.hpp"

#include "platform/sim/pasteboard.hpp"

namespace platform::sim {

void SimApplication::reset() {
  std::scoped_lock lock(mutex_);
  exists_ = false;
  updates_ = 0;
}

void SimApplication::setSharedApplicationExists(bool exists) {
  std::scoped_lock lock(mutex_);
  exists_ = exists;
}

bool SimApplication::hasServicesProvider() const {
  std::scoped_lock lock(mutex_);
  return provider_ != nullptr;
}

int SimApplication::dynamicServicesUpdates() const {
  std::scoped_lock lock(mutex_);
  return updates_;
}

ServiceAnswer SimApplication::performService(std::string_view message, const std::vector<PasteboardItem>& items,
                                             std::string_view userData, bool withErrorSlot) {
  std::shared_ptr<ServicesProvider> provider;
  {
    std::scoped_lock lock(mutex_);
    provider = provider_;
  }
  if (!provider || (message != "sendText" && message != "sendFiles")) return {};
  SimPasteboard pboard;
  pboard.writeObjects(items);
  std::string error;
  std::string* slot = withErrorSlot ? &error : nullptr;
  // The provider is called without the lock: it may set or remove itself.
  if (message == "sendText") {
    provider->sendText(pboard, userData, slot);
  } else {
    provider->sendFiles(pboard, userData, slot);
  }
  ServiceAnswer answer{true, std::nullopt};
  if (!error.empty()) answer.error = std::move(error);
  return answer;
}

bool SimApplication::sharedApplicationExists() {
  std::scoped_lock lock(mutex_);
  return exists_;
}

void SimApplication::setServicesProvider(std::shared_ptr<ServicesProvider> provider) {
  std::scoped_lock lock(mutex_);
  provider_ = std::move(provider);
}

void SimApplication::updateDynamicServices() {
  std::scoped_lock lock(mutex_);
  ++updates_;
}

}  // namespace platform::sim
