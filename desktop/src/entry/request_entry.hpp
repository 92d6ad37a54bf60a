#pragma once

#include <cstdint>
#include <string_view>

#include "core/decode.hpp"
#include "core/desk.hpp"
#include "core/envelope.hpp"

namespace deskpilot {

// The body of an entry point that takes a request record and a request id:
// decodes the record, runs `run(desk, record, requestId)` or answers the
// failure `malformed`, and finishes the id whatever the answer, also after a
// request that did not decode, so that an early cancellation of the id is
// not left behind.
template <class Request, class Run>
char* answerRequest(const char* text, std::uint64_t requestId, std::string_view malformed, Run&& run) {
  Desk desk = processDesk();
  auto decoded = decode<Request>(text);
  char* answer = encode(decoded ? run(desk, *decoded, requestId) : failed(malformed));
  desk.registry.finish(requestId);
  return answer;
}

}  // namespace deskpilot
