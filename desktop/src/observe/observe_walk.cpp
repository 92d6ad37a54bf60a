// The second half of an observation: the breadth-first element walk, the
// foreground menus, the focus, the stored Observation and the result.
#include <algorithm>

#include "observe/observe_run.hpp"
#include "reading/accessibility_status.hpp"
#include "reading/element_description.hpp"
#include "support/json/writer.hpp"

namespace deskpilot::observing {

using platform::CFValue;
using platform::Element;
using support::json::Array;
using support::json::Object;
using support::json::Value;

std::int64_t jsonSize(const Value& value) {
  auto size = support::json::written_size(value);
  return size ? static_cast<std::int64_t>(*size) : 0;
}

namespace {

// An element is written out when it is admitted, with this member last.
constexpr std::string_view kChildrenComplete = R"("childrenTruncated":false})";
constexpr std::string_view kChildrenTruncated = R"("childrenTruncated":true})";

// An element as the result will hold it: its text, written straight from
// its description into `buffer`, which the walk reuses for every element,
// and copied out at its exact size. A large window thus never holds
// thousands of member trees.
Value writtenElement(const ElementDescription& description, std::optional<std::int64_t> parent,
                     const std::string& windowId, std::string& buffer) {
  buffer.clear();
  {
    support::json::TextWriter w(buffer);
    w.begin_object();
    writeRecordMembers(description, w);
    w.key("parent");
    if (parent) {
      w.integer(*parent);
    } else {
      w.null();
    }
    w.key("windowId");
    w.string(windowId);
    w.key("childrenTruncated");
    w.boolean(false);
    w.end_object();
  }
  return support::json::WrittenJson{buffer};
}

void setChildrenTruncated(Array& elements, std::int64_t index) {
  std::string& text = elements[static_cast<std::size_t>(index)].as_written().text;
  if (text.ends_with(kChildrenComplete)) {
    text.replace(text.size() - kChildrenComplete.size(), kChildrenComplete.size(), kChildrenTruncated);
  }
}

}  // namespace

bool Run::walk() {
  Object appsMap;
  for (const auto& [appId, name] : apps_) appsMap.insert_or_assign(appId, name);
  usedBytes_ = jsonSize(Array{Value(std::move(appsMap)), Value(windows_)});
  if (cancelled()) return false;

  std::size_t position = 0;
  bool menusAdded = false;
  for (;;) {
    if (position == queue_.size()) {
      if (menusAdded) break;
      if (static_cast<std::int64_t>(elements_.size()) >= request_.maxElements || usedBytes_ >= request_.treeBytes) {
        break;
      }
      if (deadlinePassed()) break;
      if (foreground_) addForegroundMenus();
      menusAdded = true;
      if (cancelled()) return false;
      continue;
    }
    if (deadlinePassed()) {
      for (std::size_t i = position; i < queue_.size(); ++i) {
        if (queue_[i].parent) setChildrenTruncated(elements_, *queue_[i].parent);
      }
      break;
    }
    // Entries before the position are never looked at again.
    WalkEntry e = std::move(queue_[position++]);
    // Handles one entry; false when the request was found cancelled.
    bool running = [&] {
      if ((!e.parent || e.parentRole == "AXMenuBar") && menus_->isAppleMenu(e.ref)) return true;
      if (cancelled()) return false;
      if (!visited_.insert(e.ref)) return true;

      std::optional<std::int64_t> index;
      std::string role = e.parentRole;
      if (e.depth >= 1) {
        auto d = describe(reader_, e.ref, e.parentRole, request_.maxStringCodeUnits, truncated_, budget_);
        if (!d) {
          reasons_.emplace_back(kReasonElementsSilent);
          return true;
        }
        if (d->role == "AXMenu" && !menus_->visibleMenu(e.ref)) return true;
        Value entryValue = writtenElement(*d, e.parent, e.windowId, elementText_);
        auto size = static_cast<std::int64_t>(entryValue.as_written().text.size());
        if (static_cast<std::int64_t>(elements_.size()) < request_.maxElements &&
            usedBytes_ + size + kElementOverheadBytes <= request_.treeBytes) {
          index = static_cast<std::int64_t>(elements_.size());
          if (offSpaceSafari_.contains(e.windowId)) markOffSpaceSafari(e, *index, d->role);
          refs_.push_back(e.ref);
          elements_.push_back(std::move(entryValue));
          usedBytes_ += size + kElementOverheadBytes;
          role = d->role;
        } else {
          truncated_ = true;
          if (e.parent) setChildrenTruncated(elements_, *e.parent);
          return true;
        }
      }

      // The queue never asks for more elements than the limit leaves room for.
      // The request's number is clamped first so that no extreme value can
      // overflow; the walk never holds anywhere near 2^40 elements.
      std::int64_t room = std::clamp<std::int64_t>(request_.maxElements, -1, std::int64_t{1} << 40) -
                          static_cast<std::int64_t>(elements_.size()) -
                          static_cast<std::int64_t>(queue_.size() - position);
      long limit = e.depth < request_.maxDepth ? static_cast<long>(room) : 0;
      ElementList children = reader_.elements(e.ref, "AXChildren", limit, budget_);
      if (e.parentRole == "AXWindow" && e.depth == 0 && children.unread) {
        ++unreadWindows_;
        reasons_.emplace_back(kReasonWindowSilent);
        truncated_ = true;
      } else if (children.unread || static_cast<long>(children.items.size()) < children.total) {
        truncated_ = true;
        if (e.depth > 0 && index) setChildrenTruncated(elements_, *index);
      }
      for (auto& entry : childWalkEntries(children.items, index, e.depth, e.windowId, role)) {
        queue_.push_back(std::move(entry));
      }
      return true;
    }();
    if (!running || cancelled()) return false;
  }
  return true;
}

void Run::markOffSpaceSafari(const WalkEntry& e, std::int64_t index, const std::string& role) {
  static const std::vector<std::string> kIdentifier{"AXIdentifier"};
  auto& web = observation_.offSpaceSafariWebElements;
  if (role == "AXWebArea") {
    web.insert(index);
  } else if (e.parent && web.contains(*e.parent)) {
    web.insert(index);
  } else if (role == "AXTextField") {
    auto v = reader_.readAttributes(e.ref, kIdentifier, std::nullopt);
    if (v && (*v)[0] && (*v)[0]->isString() && (*v)[0]->string() == "WEB_BROWSER_ADDRESS_AND_SEARCH_FIELD") {
      observation_.offSpaceSafariAddressFields.insert(index);
    }
  }
}

void Run::addForegroundMenus() {
  static const std::vector<std::string> kBarAndFocus{"AXMenuBar", "AXFocusedUIElement"};
  static const std::vector<std::string> kRoleAndParent{"AXRole", "AXParent"};
  std::string windowId = desk_.registry.scopedWindowId(*foreground_, request_.scope.windowId);
  auto owner = observation_.pids.find(windowId);
  if (owner == observation_.pids.end()) return;
  Element app = desk_.services.accessibility.createApplication(owner->second);
  auto values = menus_->read(app, kBarAndFocus);
  if (values[0] && values[0]->isElement()) {
    queue_.push_back(WalkEntry{values[0]->element(), std::nullopt, 0, windowId, "AXMenuBar"});
  }
  for (const auto& child : menus_->children(app, "AXChildren")) {
    if (desk_.registry.isCancelled(requestId_)) break;
    if (menus_->visibleMenu(child)) queue_.push_back(WalkEntry{child, std::nullopt, 1, windowId, "AXApplication"});
  }
  if (!values[1] || !values[1]->isElement()) return;
  // An open context menu shows up only as an ancestor of the focused element.
  Element current = values[1]->element();
  for (int step = 0; step < kMaxFocusClimb; ++step) {
    if (desk_.registry.isCancelled(requestId_)) return;
    auto v = menus_->read(current, kRoleAndParent);
    if (v[0] && v[0]->isString() && v[0]->string() == "AXMenu" && menus_->visibleMenu(current)) {
      queue_.push_back(WalkEntry{current, std::nullopt, 1, windowId, "AXApplication"});
    }
    if (!v[1] || !v[1]->isElement()) return;
    current = v[1]->element();
  }
}

Value Run::focus() {
  Value focusObject = Object{{"status", "unavailable"}, {"reason", kFocusNotReported}};
  if (!budget_ || budget_->deadline - now() >= kFocusNeedsSeconds) {
    auto value = desk_.services.accessibility.copyAttributeValue(systemWide_, "AXFocusedUIElement");
    if (value) {
      Value index = nullptr;
      if (value->isElement()) {
        auto it = std::find(refs_.begin(), refs_.end(), value->element());
        if (it != refs_.end()) index = static_cast<std::int64_t>(it - refs_.begin());
        observation_.focused = value->element();
      }
      focusObject = Object{{"status", "known"}, {"element", std::move(index)}};
    }
  } else {
    focusObject = Object{{"status", "unavailable"}, {"reason", kFocusNoTime}};
  }
  if (deadlinePassed()) {
    truncated_ = true;
    reasons_.emplace_back(kReasonOutOfTime);
  }
  return focusObject;
}

Value Run::result(Value focusObject) {
  Object pids;
  for (const auto& [id, pid] : observation_.pids) pids.insert_or_assign(id, static_cast<std::int64_t>(pid));
  observation_.refs = std::move(refs_);
  desk_.registry.keep(request_.observationId, std::move(observation_));

  bool unreadAll = windows_.empty() ? !reasons_.empty() : unreadWindows_ == static_cast<std::int64_t>(windows_.size());
  Array apps;
  for (const auto& [appId, name] : apps_) apps.emplace_back(Object{{"appId", appId}, {"name", name}});
  Value foreground = nullptr;
  if (foreground_) foreground = desk_.registry.scopedWindowId(*foreground_, request_.scope.windowId);
  // Built member by member: the element list is moved in, never copied.
  Object document;
  document.insert_or_assign("outcome", "ok");
  document.insert_or_assign("apps", std::move(apps));
  document.insert_or_assign("windows", std::move(windows_));
  document.insert_or_assign("elements", std::move(elements_));
  document.insert_or_assign("foregroundWindowId", std::move(foreground));
  document.insert_or_assign("focus", std::move(focusObject));
  document.insert_or_assign("pids", std::move(pids));
  document.insert_or_assign("accessibility", accessibility(reasons_, unreadAll));
  document.insert_or_assign("truncated", truncated_);
  return document;
}

}  // namespace deskpilot::observing
