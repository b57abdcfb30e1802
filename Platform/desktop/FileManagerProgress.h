#pragma once
// A pasted item's progress as the file manager would show it on the item itself, and the
// file manager asked to show the item anew once it is complete. The macOS file manager reads
// a progress attribute ("com.apple.progress.fractionCompleted") and a placeholder date
// (1984-01-24 08:00:00 UTC) from the file and takes a refresh request; no Linux file manager
// reads either or takes such a request, so each call is a recorded no-op: logged (once per
// item for its stream of fractions) and kept in a bounded list of the latest calls, which
// tests and diagnostics read. The item's own date and attributes are left alone; the
// paste-progress window shows the transfer's progress.

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace desktop {

class FileManagerProgress {
 public:
  static constexpr std::size_t kMaxRecorded = 64;

  struct Call {
    std::string what;  // "progress", "clear" or "refresh"
    std::string path;
    std::optional<float> fraction;  // for "progress"
    bool operator==(const Call&) const = default;
  };

  // The fraction done (0 to 1) of the item at `path`.
  void setProgress(float fraction, const std::string& path);
  // The item no longer shows progress; the file manager is then asked to refresh it.
  void clearProgress(const std::string& path);
  void refreshItem(const std::string& path);

  // The latest calls, oldest first.
  std::vector<Call> recorded() const;

 private:
  void record(Call call, bool log);

  mutable std::mutex mutex_;
  std::deque<Call> calls_;
  std::set<std::string> logged_;  // items whose progress was logged once already
};

}  // namespace desktop
