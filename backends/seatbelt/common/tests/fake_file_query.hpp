#pragma once

#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>

#include "seatbelt_common/file_query.hpp"

namespace seatbelt_test {

using seatbelt_common::file_query::FileStatus;

// A file system made of a few entries, so tests can present owners and
// modes this machine cannot produce.
class FakeFileQuery final : public seatbelt_common::file_query::FileQuery {
 public:
  void directory(const std::string& path, std::uint32_t uid = 0, std::uint32_t mode = 0755) {
    entries_[path] = FileStatus{uid, S_IFDIR | mode, false, true};
  }
  void file(const std::string& path, std::uint32_t uid = 0, std::uint32_t mode = 0644) {
    entries_[path] = FileStatus{uid, S_IFREG | mode, false, false};
  }
  void link(const std::string& path, const std::string& target, std::uint32_t uid = 0) {
    links_[path] = target;
    link_owner_[path] = uid;
  }
  // Root-owned, not writable by others: the trusted tree of the system links.
  void trusted_system_tree() {
    for (const char* dir : {"/", "/private", "/private/var", "/private/var/db", "/private/var/select"}) directory(dir);
  }

  std::optional<FileStatus> status_no_follow(const std::string& path) const override {
    if (const auto found = links_.find(path); found != links_.end()) {
      return FileStatus{link_owner_.at(path), S_IFLNK | 0755, true, false};
    }
    return lookup(path);
  }
  std::optional<FileStatus> status(const std::string& path) const override {
    if (const auto found = links_.find(path); found != links_.end()) return lookup(found->second);
    return lookup(path);
  }
  std::optional<std::string> read_link(const std::string& path) const override {
    if (const auto found = links_.find(path); found != links_.end()) return found->second;
    return std::nullopt;
  }

 private:
  std::optional<FileStatus> lookup(const std::string& path) const {
    if (const auto found = entries_.find(path); found != entries_.end()) return found->second;
    return std::nullopt;
  }

  std::map<std::string, FileStatus> entries_;
  std::map<std::string, std::string> links_;
  std::map<std::string, std::uint32_t> link_owner_;
};

}  // namespace seatbelt_test
