#pragma once

// The simulated desktop's share of an observation's time: services that pass
// every call through to the simulated desktop and keep a copy of it, so that
// the same calls can be made again, on their own, without deskpilot around
// them.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.hpp"
#include "platform/sim/desktop.hpp"

namespace bench {

class SimCallReplay final : public platform::Accessibility,
                            public platform::WindowServer,
                            public platform::Workspace,
                            public platform::ProcessInfo {
 public:
  explicit SimCallReplay(platform::sim::Desktop& sim);

  // The simulated desktop's services with the recorded ones in their place.
  platform::Services& services() { return services_; }

  void clear() { calls_.clear(); }
  std::size_t size() const { return calls_.size(); }
  // Makes every recorded call again, in order, directly on the desktop.
  void replay() const;

  // --- Accessibility ---------------------------------------------------------
  bool isProcessTrusted() override;
  platform::Element createSystemWide() override;
  platform::Element createApplication(pid_t pid) override;
  platform::AXResult<void> setMessagingTimeout(const platform::Element& element, float seconds) override;
  platform::AXResult<pid_t> getPid(const platform::Element& element) override;
  platform::AXResult<platform::CFValue> copyAttributeValue(const platform::Element& element,
                                                           std::string_view attribute) override;
  platform::AXResult<std::vector<platform::CFValue>> copyMultipleAttributeValues(
      const platform::Element& element, std::span<const std::string> attributes, std::uint32_t options) override;
  platform::AXResult<long> getAttributeValueCount(const platform::Element& element,
                                                  std::string_view attribute) override;
  platform::AXResult<platform::CFValue> copyAttributeValues(const platform::Element& element,
                                                            std::string_view attribute, long index,
                                                            long maxValues) override;
  platform::AXResult<platform::CFValue> copyParameterizedAttributeValue(const platform::Element& element,
                                                                        std::string_view attribute,
                                                                        const platform::CFValue& parameter) override;
  platform::AXResult<bool> isAttributeSettable(const platform::Element& element, std::string_view attribute) override;
  platform::AXResult<std::vector<std::string>> copyActionNames(const platform::Element& element) override;
  std::optional<platform::CFValue> createPointValue(platform::Point point) override;
  std::optional<platform::CFValue> createSizeValue(platform::Size size) override;
  platform::AXResult<void> setAttributeValue(const platform::Element& element, std::string_view attribute,
                                             const platform::CFValue& value) override;
  platform::AXResult<void> performAction(const platform::Element& element, std::string_view action) override;
  platform::AXResult<std::optional<platform::Element>> copyElementAtPosition(const platform::Element& element, float x,
                                                                             float y) override;

  // --- WindowServer ----------------------------------------------------------
  std::optional<platform::CFValue> copyWindowInfo(std::uint32_t option, std::uint32_t relativeToWindow) override;
  bool preflightScreenCaptureAccess() override;

  // --- Workspace ---------------------------------------------------------------
  std::vector<platform::RunningApplication> runningApplications() override;
  std::optional<platform::RunningApplication> runningApplication(pid_t pid) override;
  std::optional<platform::RunningApplication> frontmostApplication() override;
  platform::ObserverToken addObserver(std::string_view name,
                                      std::function<void(const platform::WorkspaceNotification&)> block) override;
  void removeObserver(platform::ObserverToken token) override;
  bool unhide(pid_t pid) override;
  bool activateWithOptions(pid_t pid, platform::NSApplicationActivationOptions options) override;

  // --- ProcessInfo ---------------------------------------------------------------
  double systemUptime() override;
  int procPidInfo(pid_t pid, int flavor, std::uint64_t arg, void* buffer, int bufferSize) override;
  void sleepFor(double seconds) override;

 private:
  platform::sim::Desktop& sim_;
  platform::Services services_;
  std::vector<std::function<void()>> calls_;
};

}  // namespace bench
