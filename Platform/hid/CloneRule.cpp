#include "Platform/hid/CloneRule.h"

namespace hid {

std::optional<std::string> clonedHidId(std::string_view phys) {
  if (!phys.starts_with(kClonePhysPrefix) || phys.size() == kClonePhysPrefix.size()) return std::nullopt;
  return std::string(phys.substr(kClonePhysPrefix.size()));
}

std::string hidIdOfPath(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool CloneRule::isCloned(const std::string& hidId) const {
  for (const auto& [path, cloned] : clones_)
    if (cloned == hidId) return true;
  return false;
}

CloneRule::Added CloneRule::add(const std::string& path, const std::string& cloned) {
  Added added;
  if (cloned.empty()) {
    reals_[path] = hidIdOfPath(path);
    added.visible = !isCloned(reals_[path]);
    return added;
  }
  const bool wasCloned = isCloned(cloned);
  clones_[path] = cloned;
  if (!wasCloned)
    for (const auto& [realPath, hidId] : reals_)
      if (hidId == cloned) added.hidden.push_back(realPath);
  return added;
}

std::optional<std::string> CloneRule::remove(const std::string& path) {
  const auto clone = clones_.find(path);
  if (clone == clones_.end()) {
    reals_.erase(path);
    return std::nullopt;
  }
  const std::string cloned = clone->second;
  clones_.erase(clone);
  if (isCloned(cloned)) return std::nullopt;
  for (const auto& [realPath, hidId] : reals_)
    if (hidId == cloned) return realPath;
  return std::nullopt;
}

bool CloneRule::visible(const std::string& path) const {
  if (clones_.contains(path)) return true;
  const auto real = reals_.find(path);
  return real == reals_.end() || !isCloned(real->second);
}

}  // namespace hid
