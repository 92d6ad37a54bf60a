#include "observe/foreground_window.hpp"

#include "reading/window_list.hpp"

namespace deskpilot {

using platform::CFValue;
using platform::Element;

namespace {

struct Matcher {
  const Desk& desk;
  const AXReader& reader;
  const std::vector<OnScreenWindow>& windows;
  const Budget& budget;

  // The values of `names`, each missing when the read failed.
  std::vector<std::optional<CFValue>> read(const Element& element, const std::vector<std::string>& names) const {
    std::vector<std::optional<CFValue>> v(names.size());
    if (auto values = reader.readAttributes(element, names, budget)) v = std::move(*values);
    return v;
  }

  std::pair<std::optional<std::string>, bool> match(const std::optional<CFValue>& value, pid_t pid) const {
    static const std::vector<std::string> kNames{"AXPosition", "AXSize", "AXTitle"};
    if (!value || !value->isElement()) return {std::nullopt, false};
    std::vector<std::optional<CFValue>> v = read(value->element(), kNames);
    auto rect = frame(v[0], v[1]);
    if (!rect) return {std::nullopt, false};
    std::vector<const OnScreenWindow*> same;
    for (const auto& w : windows) {
      if (w.pid == pid && near(w.bounds, *rect)) same.push_back(&w);
    }
    std::vector<const OnScreenWindow*> matches;
    if (same.size() < 2) {
      matches = same;
    } else {
      for (const auto* w : same) {
        if (w->title && v[2] && v[2]->isString() && *w->title == v[2]->string()) matches.push_back(w);
      }
    }
    if (matches.size() == 1) return {desk.registry.publicWindowId(serverWindowId(matches[0]->id)), false};
    return {std::nullopt, same.size() >= 2};
  }
};

}  // namespace

std::pair<std::optional<std::string>, bool> foregroundWindow(const Desk& desk, const AXReader& reader,
                                                             const std::vector<OnScreenWindow>& windows,
                                                             const Element& systemWide, const Budget& budget) {
  static const std::vector<std::string> kFocusedWindow{"AXFocusedWindow"};
  static const std::vector<std::string> kFocusedAndMain{"AXFocusedUIElement", "AXMainWindow"};
  static const std::vector<std::string> kWindow{"AXWindow"};
  auto& ax = desk.services.accessibility;
  auto appValue = ax.copyAttributeValue(systemWide, "AXFocusedApplication");
  if (!appValue || !appValue->isElement()) return {std::nullopt, false};
  Element app = appValue->element();
  auto pid = ax.getPid(app);
  if (!pid) return {std::nullopt, false};

  Matcher m{desk, reader, windows, budget};
  auto answer = m.match(m.read(app, kFocusedWindow)[0], *pid);
  if (answer.first || answer.second) return answer;
  auto focusedAndMain = m.read(app, kFocusedAndMain);
  if (focusedAndMain[0] && focusedAndMain[0]->isElement()) {
    answer = m.match(m.read(focusedAndMain[0]->element(), kWindow)[0], *pid);
    if (answer.first || answer.second) return answer;
  }
  return m.match(focusedAndMain[1], *pid);
}

}  // namespace deskpilot
