#include "platform/sim/dynamic_loader.hpp"

#include <string_view>

#include "event_objects.hpp"

namespace platform::sim {

namespace {

void skyLightPostToPid(pid_t pid, CGEventRef event) {
  if (event && event->recorder) event->recorder->postToProcess(PostRoute::SkyLightPid, pid, event->record);
}

void setWindowLocation(CGEventRef event, Point location) {
  if (event) event->record.windowLocation = location;
}

struct Symbol {
  std::string_view name;
  void* address;
};

struct Library {
  std::string_view path;
  Symbol symbol;
};

// The handles that open() gives are the addresses of these descriptors.
const Library* libraries() {
  static const EventPostToPidFunction post = &skyLightPostToPid;
  static const EventSetWindowLocationFunction locate = &setWindowLocation;
  static const Library known[] = {
      {kSkyLightPath, {"SLEventPostToPid", reinterpret_cast<void*>(post)}},
      {kCoreGraphicsPath, {"CGEventSetWindowLocation", reinterpret_cast<void*>(locate)}},
  };
  return known;
}

constexpr std::size_t kLibraryCount = 2;

void markMissing(std::set<std::string>& missing, const std::string& name, bool available) {
  if (available) {
    missing.erase(name);
  } else {
    missing.insert(name);
  }
}

}  // namespace

void SimDynamicLoader::reset() {
  std::scoped_lock lock(mutex_);
  missingLibraries_.clear();
  missingSymbols_.clear();
  lookups_.clear();
}

void SimDynamicLoader::setLibraryAvailable(const std::string& path, bool available) {
  std::scoped_lock lock(mutex_);
  markMissing(missingLibraries_, path, available);
}

void SimDynamicLoader::setSymbolAvailable(const std::string& name, bool available) {
  std::scoped_lock lock(mutex_);
  markMissing(missingSymbols_, name, available);
}

std::vector<SymbolLookup> SimDynamicLoader::lookups() const {
  std::scoped_lock lock(mutex_);
  return lookups_;
}

void* SimDynamicLoader::open(const char* path, int mode) {
  std::scoped_lock lock(mutex_);
  std::string wanted = path ? path : "";
  void* handle = nullptr;
  for (std::size_t i = 0; i < kLibraryCount; ++i) {
    const Library& library = libraries()[i];
    if (library.path == wanted && !missingLibraries_.contains(wanted)) {
      handle = const_cast<Library*>(&library);
    }
  }
  lookups_.push_back({"dlopen", wanted, mode, handle != nullptr});
  return handle;
}

void* SimDynamicLoader::symbol(void* library, const char* name) {
  std::scoped_lock lock(mutex_);
  std::string wanted = name ? name : "";
  void* address = nullptr;
  for (std::size_t i = 0; i < kLibraryCount; ++i) {
    const Library& known = libraries()[i];
    if (library == &known && known.symbol.name == wanted && !missingSymbols_.contains(wanted)) {
      address = known.symbol.address;
    }
  }
  lookups_.push_back({"dlsym", wanted, 0, address != nullptr});
  return address;
}

}  // namespace platform::sim
