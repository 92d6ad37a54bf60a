#include "deskpilot/deskpilot.h"
#include "entry/request_entry.hpp"
#include "input/window_pointer_transport.hpp"
#include "inspect/live_check.hpp"
#include "inspect/subtree.hpp"

extern "C" {

char* dp_inspect(const char* request, uint64_t requestId) {
  return deskpilot::answerRequest<deskpilot::InspectRequest>(
      request, requestId, deskpilot::kMalformedInspectRequest,
      [](const deskpilot::Desk& desk, const deskpilot::InspectRequest& record, std::uint64_t id) {
        return deskpilot::inspect(desk, deskpilot::windowPointerTransport(), record, id);
      });
}

char* dp_subtree(const char* request, uint64_t requestId) {
  return deskpilot::answerRequest<deskpilot::SubtreeRequest>(request, requestId, deskpilot::kMalformedSubtreeRequest,
                                                             deskpilot::subtree);
}

}  // extern "C"
