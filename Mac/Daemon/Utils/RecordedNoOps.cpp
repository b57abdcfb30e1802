#include "Mac/Daemon/Utils/RecordedNoOps.h"

#include <deque>
#include <mutex>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace {

std::mutex& noOpsMutex() {
  static std::mutex mutex;
  return mutex;
}

// The latest recorded no-ops, oldest first: a running agent records one per press of an
// unavailable task, so only the last kMaxRecordedNoOps are kept.
std::deque<std::string>& noOps() {
  static std::deque<std::string> list;
  return list;
}

}  // namespace

void recordNoOp(const char* tag, std::string_view what) {
  const std::string text(what);
  corv::trace(tag, 2, "%s: not available on this desktop", text.c_str());
  std::lock_guard lock(noOpsMutex());
  noOps().push_back(text);
  if (noOps().size() > kMaxRecordedNoOps) noOps().pop_front();
}

std::vector<std::string> recordedNoOps() {
  std::lock_guard lock(noOpsMutex());
  return {noOps().begin(), noOps().end()};
}

void clearRecordedNoOps() {
  std::lock_guard lock(noOpsMutex());
  noOps().clear();
}
