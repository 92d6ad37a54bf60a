#include <algorithm>

#include "platform/sim/desktop.hpp"
#include "sim_desktop_parts.hpp"

// The simulated desktop's element actions (AXUIElementPerformAction): scripted
// answers and effects, and a record of every perform.
namespace platform::sim {

void Desktop::setActionAnswers(ElementId element, const std::string& action, std::vector<AXError> answers) {
  std::scoped_lock lock(mutex_);
  actionAnswers_[{element, action}] = std::deque<AXError>(answers.begin(), answers.end());
}

void Desktop::setActionEffect(ElementId element, const std::string& action, std::function<void()> effect) {
  std::scoped_lock lock(mutex_);
  actionEffects_[{element, action}] = std::move(effect);
}

std::vector<PerformedAction> Desktop::performedActions() const {
  std::scoped_lock lock(mutex_);
  return performedActions_;
}

void Desktop::clearPerformedActions() {
  std::scoped_lock lock(mutex_);
  performedActions_.clear();
}

AXResult<void> Desktop::performAction(const Element& element, std::string_view action) {
  Admission a = admit(element, "AXUIElementPerformAction", std::string(action), 0);
  AXError result = AXError::Success;
  std::function<void()> effect;
  if (auto r = finishCall(a); !r) {
    result = r.error();
  } else {
    std::scoped_lock lock(mutex_);
    std::pair<ElementId, std::string> key{element.id(), std::string(action)};
    auto answers = actionAnswers_.find(key);
    Node* n = nodeLocked(element.id());
    if (answers != actionAnswers_.end() && !answers->second.empty()) {
      result = answers->second.front();
      answers->second.pop_front();
    } else if (!n) {
      result = AXError::InvalidUIElement;
    } else if (std::find(n->actions.begin(), n->actions.end(), action) == n->actions.end()) {
      result = AXError::ActionUnsupported;
    }
    if (result == AXError::Success) {
      if (action == "AXRaise") raiseLocked(element.id());
      if (auto it = actionEffects_.find(key); it != actionEffects_.end()) effect = it->second;
    }
  }
  {
    std::scoped_lock lock(mutex_);
    performedActions_.push_back(PerformedAction{a.call.element, a.call.pid, a.call.attribute, result, a.call.timeout,
                                                a.call.thread, platform::isMainThread()});
  }
  if (effect) effect();
  if (result != AXError::Success) return support::Unexpected<AXError>(result);
  return {};
}

}  // namespace platform::sim
