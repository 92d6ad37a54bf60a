#pragma once

namespace platform {

// dlopen mode bits as the system defines them.
inline constexpr int kRTLDLazy = 0x1;
inline constexpr int kRTLDLocal = 0x4;

// The dynamic loader, for symbols that are looked up at run time.
class DynamicLoader {
 public:
  virtual ~DynamicLoader() = default;

  // dlopen: a library handle, or null when the library cannot be loaded.
  virtual void* open(const char* path, int mode) = 0;
  // dlsym: the symbol's address, or null. A function is called through the
  // signature that the system gives it.
  virtual void* symbol(void* library, const char* name) = 0;
};

}  // namespace platform
