#include "Platform/desktop/FileManagerProgress.h"

#include <cstdio>

namespace desktop {

void FileManagerProgress::record(Call call, bool log) {
  if (log)
    std::fprintf(stderr, "file manager: %s of %s not shown: no file manager here reads it\n", call.what.c_str(),
                 call.path.c_str());
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
  if (calls_.size() > kMaxRecorded) calls_.pop_front();
}

void FileManagerProgress::setProgress(float fraction, const std::string& path) {
  bool first;
  {
    std::lock_guard lock(mutex_);
    first = logged_.insert(path).second;
  }
  record({"progress", path, fraction}, first);
}

void FileManagerProgress::clearProgress(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    logged_.erase(path);
  }
  record({"clear", path, std::nullopt}, true);
  refreshItem(path);
}

void FileManagerProgress::refreshItem(const std::string& path) { record({"refresh", path, std::nullopt}, true); }

std::vector<FileManagerProgress::Call> FileManagerProgress::recorded() const {
  std::lock_guard lock(mutex_);
  return {calls_.begin(), calls_.end()};
}

}  // namespace desktop
