#pragma once

#include "support/posix/unique_fd.hpp"
#include "trellgate/host_policy.hpp"

namespace trellgate {

// Serves one client from its first byte to the end of the exchange, then
// closes it. Connects only to the host the request names, and only when
// `policy` allows it; answers 403 otherwise.
void serve_connection(support::posix::UniqueFd client, const HostPolicy& policy);

}  // namespace trellgate
