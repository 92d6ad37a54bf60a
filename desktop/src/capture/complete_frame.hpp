#pragma once

#include "platform/screen_capture.hpp"

namespace deskpilot {

// The pixel buffer of a stream sample whose first attachment dictionary
// reports the frame status "complete"; null for any other sample.
platform::CVPixelBuffer completeFrame(const platform::CMSampleBuffer& sample);

}  // namespace deskpilot
