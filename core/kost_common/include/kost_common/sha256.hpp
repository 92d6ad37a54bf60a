#pragma once

#include <array>
#include <string_view>

namespace kost_common::sha256 {

// The SHA-256 digest of the bytes (FIPS 180-4), computed by libcrypto's
// EVP_Digest. libcrypto is loaded on the first call: a run that hashes
// nothing never loads it. When it cannot be loaded the program ends as it
// would had the dynamic loader not found it at start-up.
std::array<unsigned char, 32> digest(std::string_view bytes);

}  // namespace kost_common::sha256
