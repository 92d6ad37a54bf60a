#pragma once

#include <string_view>
#include <type_traits>
#include <utility>

#include "support/json/path.hpp"
#include "support/json/reader.hpp"
#include "support/json/value_reader.hpp"
#include "support/result.hpp"

namespace support::json {

// Reads the root value as T, starting from the empty path; a failure carries
// the path recorded for it (the root's own, ".", when nothing inside claimed
// it).
template <class T>
support::Result<T, PathError> read_root(Reader& reader) {
  TrackedReader tr(reader);
  auto value = ValueReader<T>::read(tr);
  if (!value) {
    tr.record();
    return std::unexpected(PathError{tr.failure_path(), std::move(value.error())});
  }
  return std::move(*value);
}

// The common part of every reading entry: a reader over the whole text, the
// root reader, then nothing but whitespace; text after the value fails with
// "trailing characters" and no path, since it lies outside the value.
template <class RootReader>
auto read_document(std::string_view text, RootReader&& root) -> std::invoke_result_t<RootReader, Reader&> {
  Reader reader(text);
  auto value = std::forward<RootReader>(root)(reader);
  if (!value) return value;
  if (auto end = reader.end(); !end) return std::unexpected(PathError{Path{}, std::move(end.error())});
  return value;
}

}  // namespace support::json
