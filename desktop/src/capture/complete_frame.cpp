#include "capture/complete_frame.hpp"

namespace deskpilot {

using platform::CFValue;

platform::CVPixelBuffer completeFrame(const platform::CMSampleBuffer& sample) {
  if (!sample.imageBuffer) return nullptr;
  if (!sample.attachments.isArray() || sample.attachments.array().empty()) return nullptr;
  const CFValue* status = sample.attachments.array().front().find(platform::SCStreamFrameInfoStatus);
  if (!status || status->kind() != CFValue::Kind::Integer ||
      status->integer() != static_cast<std::int64_t>(platform::SCFrameStatus::Complete)) {
    return nullptr;
  }
  return sample.imageBuffer;
}

}  // namespace deskpilot
