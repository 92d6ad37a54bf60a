#include <cstdint>
#include <string>
#include <vector>

#include "core/decode.hpp"
#include "core/desk.hpp"
#include "core/envelope.hpp"
#include "deskpilot/deskpilot.h"
#include "reading/window_list.hpp"

extern "C" {

void dp_set_cursor_windows(const char* windowNumbers) {
  auto numbers = deskpilot::decode<std::vector<std::int64_t>>(windowNumbers);
  if (!numbers) return;
  deskpilot::cursorWindows().replace(*numbers);
}

char* dp_cursor_window_bounds(uint32_t windowNumber) {
  auto window = deskpilot::windowInfo(deskpilot::processDesk(), deskpilot::serverWindowId(windowNumber), true);
  std::optional<deskpilot::Rect> bounds;
  if (window) bounds = window->bounds;
  return deskpilot::encode(support::json::Object{{"bounds", deskpilot::json(bounds)}});
}

}  // extern "C"
