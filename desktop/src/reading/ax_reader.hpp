#pragma once

#include <sys/types.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/rect.hpp"
#include "platform/accessibility.hpp"
#include "platform/process_info.hpp"
#include "reading/desktop_read_budget.hpp"

namespace deskpilot {

using Budget = std::optional<DesktopReadBudget>;

// The longest a single budgeted accessibility call may wait.
inline constexpr double kBudgetedCallSeconds = 0.12;

// What an element-list attribute gave: at most the asked number of items, the
// count the application reported, and whether that count could not be read.
struct ElementList {
  std::vector<platform::Element> items;
  long total = 0;
  bool unread = false;
};

// Accessibility reads that tolerate slow and silent applications. Under a
// budget every call waits at most 0.12 s (or what is left) and none is made
// once the deadline has passed, so one application cannot eat an
// observation's time.
class AXReader {
 public:
  AXReader(platform::Accessibility& ax, platform::ProcessInfo& clock) : ax_(ax), clock_(clock) {}

  platform::Accessibility& accessibility() const { return ax_; }
  double uptime() const { return clock_.systemUptime(); }

  // Makes `call` (giving an AXResult) under the budget: with no time left it
  // is not made and answers CannotComplete; a failing time-out setting answers
  // that failure; afterwards the element's time-out goes back to the default.
  template <class Call>
  auto budgeted(const platform::Element& element, const Budget& budget, Call&& call) const -> decltype(call()) {
    if (!budget) return call();
    double remaining = budget->deadline - uptime();
    if (remaining <= 0) return support::Unexpected(platform::AXError::CannotComplete);
    double timeout = remaining >= kBudgetedCallSeconds ? kBudgetedCallSeconds : remaining;
    if (auto set = ax_.setMessagingTimeout(element, static_cast<float>(timeout)); !set) {
      return support::Unexpected(set.error());
    }
    auto result = call();
    (void)ax_.setMessagingTimeout(element, 0.0f);
    return result;
  }

  // Several attributes in one call; an attribute that failed is absent.
  // Nothing when the call is not made, fails or answers a different number
  // of values.
  std::optional<std::vector<std::optional<platform::CFValue>>> readAttributes(const platform::Element& element,
                                                                              std::span<const std::string> names,
                                                                              const Budget& budget) const;

  // One attribute, budgeted; nothing when the read fails.
  std::optional<platform::CFValue> readAttribute(const platform::Element& element, std::string_view name,
                                                 const Budget& budget) const;

  // "AXPosition" and "AXSize" read together, as a frame; nothing when the
  // read fails or either is not a finite value of its kind.
  std::optional<Rect> readFrame(const platform::Element& element, const Budget& budget) const;

  ElementList elements(const platform::Element& element, std::string_view attribute, long limit,
                       const Budget& budget) const;

  // The main and the focused window of an application that belong to `pid`
  // and are windows, main first, without repeats.
  std::vector<platform::Element> mainAndFocusedWindows(const platform::Element& application, pid_t pid,
                                                       const Budget& budget) const;

  // "AXStringForRange" of the first limit + 1 code units, so that clipping
  // can tell the text goes on.
  std::optional<platform::CFValue> boundedText(const platform::Element& element, long limit,
                                               const Budget& budget) const;

  // Whether the attribute can be written; false when it was not there.
  bool settable(const platform::Element& element, std::string_view attribute, bool present, const Budget& budget) const;

 private:
  platform::Accessibility& ax_;
  platform::ProcessInfo& clock_;
};

// The rectangle of an "AXPosition" point and an "AXSize" size, all finite.
std::optional<Rect> frame(const std::optional<platform::CFValue>& position,
                          const std::optional<platform::CFValue>& size);

}  // namespace deskpilot
