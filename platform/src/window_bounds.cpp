#include "platform/window_server.hpp"

namespace platform {

std::optional<Rect> rectFromDictionary(const CFValue& bounds) {
  const CFValue* x = bounds.find("X");
  const CFValue* y = bounds.find("Y");
  const CFValue* w = bounds.find("Width");
  const CFValue* h = bounds.find("Height");
  if (!x || !y || !w || !h || !x->isNumber() || !y->isNumber() || !w->isNumber() || !h->isNumber()) {
    return std::nullopt;
  }
  return Rect{{x->number(), y->number()}, {w->number(), h->number()}};
}

}  // namespace platform
