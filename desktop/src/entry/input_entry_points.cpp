#include <cstdint>

#include "core/decode.hpp"
#include "core/desk.hpp"
#include "core/envelope.hpp"
#include "deskpilot/deskpilot.h"
#include "input/frontmost.hpp"
#include "input/input_desk.hpp"
#include "input/input_routing.hpp"
#include "input/input_state.hpp"
#include "input/key_characters.hpp"

using deskpilot::encode;

extern "C" {

char* dp_post_input(const char* event) {
  auto record = deskpilot::decode<deskpilot::InputEvent>(event);
  if (!record) return encode(deskpilot::failed(deskpilot::kMalformedInputEvent));
  return encode(deskpilot::post(deskpilot::processInputDesk(), *record));
}

char* dp_key_characters(uint16_t keyCode) {
  return encode(deskpilot::keyCharacters(platform::services().textInputSources, keyCode));
}

char* dp_input_state(void) { return encode(deskpilot::inputState(platform::services(), deskpilot::agentInput())); }

void dp_stop_input_watch(void) { deskpilot::agentInput().unwatch(); }

char* dp_frontmost(void) { return encode(deskpilot::frontmost(deskpilot::processDesk())); }

}  // extern "C"
