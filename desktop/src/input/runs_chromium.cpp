#include "input/runs_chromium.hpp"

#include <algorithm>
#include <string_view>

namespace deskpilot {

bool runsChromium(platform::FileManager& files, const platform::RunningApplication& application) {
  if (!application.bundlePath) return true;
  std::string path = *application.bundlePath;
  if (path.empty() || path.back() != '/') path += '/';
  auto entries = files.contentsOfDirectory(path + "Contents/Frameworks");
  if (!entries) return false;
  constexpr std::string_view kSuffix = " Framework.framework";
  return std::any_of(entries->begin(), entries->end(),
                     [&](const std::string& name) { return name.ends_with(kSuffix); });
}

}  // namespace deskpilot
