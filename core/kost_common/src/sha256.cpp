#include "kost_common/sha256.hpp"

#include <dlfcn.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>

namespace kost_common::sha256 {

namespace {

struct Libcrypto {
  decltype(&EVP_Digest) evp_digest = nullptr;
  decltype(&EVP_sha256) evp_sha256 = nullptr;
};

template <class Function>
Function symbol(void* library, const char* name) {
  return reinterpret_cast<Function>(dlsym(library, name));
}

// Opened once, on first use, and kept for the life of the process.
const Libcrypto& libcrypto() {
  static const Libcrypto loaded = [] {
    Libcrypto functions;
    if (void* library = dlopen(KOST_LIBCRYPTO_SONAME, RTLD_NOW | RTLD_LOCAL)) {
      functions.evp_digest = symbol<decltype(&EVP_Digest)>(library, "EVP_Digest");
      functions.evp_sha256 = symbol<decltype(&EVP_sha256)>(library, "EVP_sha256");
    }
    if (!functions.evp_digest || !functions.evp_sha256) {
      const char* reason = dlerror();
      std::fprintf(stderr, "error while loading shared libraries: %s\n",
                   reason ? reason : KOST_LIBCRYPTO_SONAME ": missing EVP_Digest or EVP_sha256");
      std::_Exit(127);
    }
    return functions;
  }();
  return loaded;
}

}  // namespace

std::array<unsigned char, 32> digest(std::string_view bytes) {
  const Libcrypto& crypto = libcrypto();
  std::array<unsigned char, EVP_MAX_MD_SIZE> full{};
  unsigned int length = 0;
  crypto.evp_digest(bytes.data(), bytes.size(), full.data(), &length, crypto.evp_sha256(), nullptr);
  std::array<unsigned char, 32> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = full[i];
  return out;
}

}  // namespace kost_common::sha256
