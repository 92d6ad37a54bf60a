#include "reading/ax_reader.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace deskpilot {

using platform::AXError;
using platform::CFValue;
using platform::Element;

std::optional<std::vector<std::optional<CFValue>>> AXReader::readAttributes(const Element& element,
                                                                            std::span<const std::string> names,
                                                                            const Budget& budget) const {
  // Options 0: a failing attribute gives an error value instead of ending the read.
  auto values = budgeted(element, budget, [&] { return ax_.copyMultipleAttributeValues(element, names, 0); });
  if (!values || values->size() != names.size()) return std::nullopt;
  std::vector<std::optional<CFValue>> out;
  out.reserve(values->size());
  for (auto& v : *values) {
    if (v.isError()) {
      out.emplace_back(std::nullopt);
    } else {
      out.emplace_back(std::move(v));
    }
  }
  return out;
}

std::optional<CFValue> AXReader::readAttribute(const Element& element, std::string_view name,
                                               const Budget& budget) const {
  auto value = budgeted(element, budget, [&] { return ax_.copyAttributeValue(element, name); });
  if (!value) return std::nullopt;
  return std::move(*value);
}

std::optional<Rect> AXReader::readFrame(const Element& element, const Budget& budget) const {
  static const std::vector<std::string> kNames{"AXPosition", "AXSize"};
  auto values = readAttributes(element, kNames, budget);
  if (!values) return std::nullopt;
  return frame((*values)[0], (*values)[1]);
}

ElementList AXReader::elements(const Element& element, std::string_view attribute, long limit,
                               const Budget& budget) const {
  auto count = budgeted(element, budget, [&] { return ax_.getAttributeValueCount(element, attribute); });
  if (!count) {
    AXError e = count.error();
    // An attribute that is not there is an empty list, not a failure.
    if (e == AXError::NoValue || e == AXError::AttributeUnsupported) return {};
    return ElementList{{}, 0, true};
  }
  ElementList out{{}, *count, false};
  if (*count <= 0 || limit <= 0) return out;
  long wanted = std::min(limit, *count);
  auto values = budgeted(element, budget, [&] { return ax_.copyAttributeValues(element, attribute, 0, wanted); });
  if (!values || !values->isArray()) return out;
  std::vector<Element> items;
  items.reserve(values->array().size());
  for (const auto& v : values->array()) {
    if (!v.isElement()) return out;
    items.push_back(v.element());
  }
  out.items = std::move(items);
  return out;
}

std::vector<Element> AXReader::mainAndFocusedWindows(const Element& application, pid_t pid,
                                                     const Budget& budget) const {
  static const std::vector<std::string> kNames{"AXMainWindow", "AXFocusedWindow"};
  auto values = readAttributes(application, kNames, budget);
  std::vector<Element> out;
  if (!values) return out;
  for (const auto& value : *values) {
    if (!value || !value->isElement()) continue;
    const Element& window = value->element();
    if (std::find(out.begin(), out.end(), window) != out.end()) continue;
    auto owner = ax_.getPid(window);
    if (!owner || *owner != pid) continue;
    auto role = readAttribute(window, "AXRole", budget);
    if (!role || !role->isString() || role->string() != "AXWindow") continue;
    out.push_back(window);
  }
  return out;
}

std::optional<CFValue> AXReader::boundedText(const Element& element, long limit, const Budget& budget) const {
  // One unit more than the limit, short of overflowing.
  long length = limit < std::numeric_limits<long>::max() ? limit + 1 : limit;
  CFValue range(platform::Range{0, length});
  auto text = budgeted(element, budget,
                       [&] { return ax_.copyParameterizedAttributeValue(element, "AXStringForRange", range); });
  if (!text) return std::nullopt;
  return std::move(*text);
}

bool AXReader::settable(const Element& element, std::string_view attribute, bool present, const Budget& budget) const {
  if (!present) return false;
  auto answer = budgeted(element, budget, [&] { return ax_.isAttributeSettable(element, attribute); });
  return answer && *answer;
}

std::optional<Rect> frame(const std::optional<CFValue>& position, const std::optional<CFValue>& size) {
  if (!position || !size) return std::nullopt;
  if (position->kind() != CFValue::Kind::Point || size->kind() != CFValue::Kind::Size) return std::nullopt;
  Rect r{position->point().x, position->point().y, size->size().width, size->size().height};
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height)) {
    return std::nullopt;
  }
  return r;
}

}  // namespace deskpilot
