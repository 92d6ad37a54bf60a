#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/dynamic_loader.hpp"

// Test-only scripting of the simulated desktop. Product code never includes
// this header.
namespace platform::sim {

inline constexpr const char* kSkyLightPath = "/System/Library/PrivateFrameworks/SkyLight.framework/SkyLight";
inline constexpr const char* kCoreGraphicsPath = "/System/Library/Frameworks/CoreGraphics.framework/CoreGraphics";

// One dlopen or dlsym call.
struct SymbolLookup {
  std::string function;  // "dlopen" or "dlsym"
  std::string name;      // the library path or the symbol name
  int mode = 0;          // dlopen's mode
  bool found = false;
};

// The simulated dynamic loader. It knows two libraries, SkyLight with
// SLEventPostToPid and CoreGraphics with CGEventSetWindowLocation, whose
// functions act on the stand-in's events: the first records a post to the
// process, the second sets the event's window location. Untouched, both
// libraries and both symbols are there; tests take them away.
class SimDynamicLoader final : public DynamicLoader {
 public:
  void reset();
  void setLibraryAvailable(const std::string& path, bool available);
  void setSymbolAvailable(const std::string& name, bool available);
  std::vector<SymbolLookup> lookups() const;

  void* open(const char* path, int mode) override;
  void* symbol(void* library, const char* name) override;

 private:
  mutable std::mutex mutex_;
  std::set<std::string> missingLibraries_;
  std::set<std::string> missingSymbols_;
  std::vector<SymbolLookup> lookups_;
};

}  // namespace platform::sim
