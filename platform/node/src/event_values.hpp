#pragma once

#include <node_api.h>

#include "platform/sim/event_recorder.hpp"

namespace platform::node {

// An event as JavaScript sees it: the typed fields the tests read most, and
// every integer field as a BigInt under its number.
napi_value eventObject(napi_env env, const sim::EventRecord& event);

}  // namespace platform::node
