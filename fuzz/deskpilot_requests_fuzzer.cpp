// deskpilot's request decoding on any bytes, as every request record that an
// entry point reads: nothing may crash, leak or hang whatever the caller sends.
// decode<T> is the text's JSON value read as T; the value is read once here
// and then as each record.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "actions/element_action.hpp"
#include "core/decode.hpp"
#include "core/request_records.hpp"
#include "fuzz/check.hpp"
#include "input/input_event.hpp"
#include "inspect/live_check.hpp"
#include "inspect/subtree.hpp"
#include "windows/activate.hpp"
#include "windows/window_action.hpp"

namespace {

template <class... Records>
void read_as_each(const support::json::Value& value) {
  (
      [&] {
        Records record{};
        static_cast<void>(deskpilot::decoding::readValue(value, record));
      }(),
      ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto value = deskpilot::decoding::parse(fuzz::as_text(data, size));
  if (!value) return 0;
  // One entry per request record; the cursor windows arrive as a bare list.
  read_as_each<deskpilot::ObserveRequest, deskpilot::CapturePlan, deskpilot::PreviewRequest, std::vector<std::int64_t>,
               deskpilot::InputEvent, deskpilot::WindowActionRequest, deskpilot::ActivateRequest,
               deskpilot::ElementActionRequest, deskpilot::InspectRequest, deskpilot::SubtreeRequest>(*value);
  return 0;
}
