#pragma once

#include <string_view>
#include <type_traits>
#include <utility>

#include "kost_common/config_deserialize.hpp"
#include "support/json/document.hpp"
#include "support/result.hpp"

namespace kost_common::config_deserialize {

// The reading entry of one request type: the whole text through the type's
// root reader (nesting limited to 128), then nothing but whitespace.
template <class RootReader>
auto from_str(std::string_view text, RootReader&& root) {
  using Read = std::invoke_result_t<RootReader, support::json::Reader&>;
  using T = typename Read::value_type;
  auto read = support::json::read_document(text, std::forward<RootReader>(root));
  if (!read) {
    return support::Result<T, ConfigDeserializeError>(
        std::unexpect,
        ConfigDeserializeError::from_path_error(read.error().rendered_path(), std::move(read.error().error)));
  }
  return support::Result<T, ConfigDeserializeError>(std::move(*read));
}

}  // namespace kost_common::config_deserialize
