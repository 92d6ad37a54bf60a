#include "support/json/path.hpp"

namespace support::json {

std::string Path::render() const {
  if (segments_.empty()) return ".";
  std::string out;
  bool first = true;
  for (const auto& segment : segments_) {
    switch (segment.kind) {
      case PathSegment::Kind::Key:
      case PathSegment::Kind::Unknown:
        if (!first) out.push_back('.');
        if (segment.kind == PathSegment::Kind::Key) {
          out += segment.key;
        } else {
          out.push_back('?');
        }
        break;
      case PathSegment::Kind::Index:
        out.push_back('[');
        out += std::to_string(segment.index);
        out.push_back(']');
        break;
    }
    first = false;
  }
  return out;
}

}  // namespace support::json
