#include "reading/accessibility_status.hpp"

#include <algorithm>

namespace deskpilot {

support::json::Value accessibility(const std::vector<std::string>& reasons, bool unreadAll) {
  if (reasons.empty()) return support::json::Object{{"status", "available"}};
  std::vector<std::string> distinct;
  for (const auto& r : reasons) {
    if (std::find(distinct.begin(), distinct.end(), r) == distinct.end()) distinct.push_back(r);
  }
  std::string joined;
  for (const auto& r : distinct) {
    if (!joined.empty()) joined += "; ";
    joined += r;
  }
  return support::json::Object{{"status", unreadAll ? "unavailable" : "partial"}, {"reason", joined}};
}

}  // namespace deskpilot
