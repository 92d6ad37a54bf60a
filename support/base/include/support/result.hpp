#pragma once

#include <expected>

namespace support {

// Every fallible function returns its value or its error; nothing is thrown
// across module borders.
template <class T, class E>
using Result = std::expected<T, E>;

// std::unexpected under a name that also deduces its error type
// (`return Unexpected(error);`): clang 16 deduces no arguments through alias
// templates, so this is a class of its own. std::expected takes it as the
// std::unexpected it is.
template <class E>
class Unexpected : public std::unexpected<E> {
 public:
  using std::unexpected<E>::unexpected;
};

template <class E>
Unexpected(E) -> Unexpected<E>;

}  // namespace support
