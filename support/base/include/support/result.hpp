#pragma once

#include <expected>

namespace support {

// Every fallible function returns its value or its error; nothing is thrown
// across module borders.
template <class T, class E>
using Result = std::expected<T, E>;

template <class E>
using Unexpected = std::unexpected<E>;

}  // namespace support
