#pragma once

#include "trellgate/host_policy.hpp"

namespace trellgate {

// Serves one client from its first byte to the end of the exchange and
// closes `client_fd`. Connects only to the host the request names, and only
// when `policy` allows it; answers 403 otherwise.
void serve_connection(int client_fd, const HostPolicy& policy);

}  // namespace trellgate
