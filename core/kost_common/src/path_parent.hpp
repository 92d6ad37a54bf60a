#pragma once

#include <optional>
#include <string_view>

namespace kost_common::detail {

// The path without its last component, read component by component: empty
// pieces and "." after the first piece are no components, a trailing "/"
// does not make an empty last component, and the root alone has no parent.
// "/a/b/" gives "/a", "/a" gives "/", "/" gives none, "a" gives "".
std::optional<std::string_view> path_parent(std::string_view path);

}  // namespace kost_common::detail
