#pragma once

#include <string>
#include <utility>

#include "support/json/value_reader.hpp"

namespace support::json {

// A value read as `Inner` and then checked by `T::create(Inner)`, which gives
// the T or the text of the refusal. The refusal carries no position of its
// own: the enclosing record or list places it where its reading stopped.
template <class T, class Inner>
struct CheckedReader {
  static ReadResult<T> read(TrackedReader& tr) {
    auto inner = ValueReader<Inner>::read(tr);
    if (!inner) return std::unexpected(std::move(inner.error()));
    auto checked = T::create(std::move(*inner));
    if (!checked) return std::unexpected(Error::data(std::string(checked.error())));
    return std::move(*checked);
  }
};

}  // namespace support::json
