#pragma once
// The updater's way back: every result and progress step of its job, a dictionary with
// "message_id", "context_id", "ipc_result", "product_name" and, by kind, "exit_code" or
// "percent_progress", goes to the agent that started it through the result channel the
// agent handed it (when it did), then as the distributed notification
// "com.corvane.corvmgr.updater_notification" for every other listener.

#include <cstdint>

#include "CorvMgrUpdater/RequestInfo.h"
#include "Platform/ipc/NotificationCenter.h"

namespace purvek {

inline constexpr const char* kUpdaterNotification = "com.corvane.corvmgr.updater_notification";

class IPC {
 public:
  // `resultFd`: the updater's end of its agent's result channel; -1 without one.
  explicit IPC(ipc::NotificationCenter& center, int resultFd = -1) : center_(center), resultFd_(resultFd) {}

  void PostResult(const RequestInfo& request, int downloaderResult, int checkResult);
  void PostResult(const RequestInfo& request, int downloaderResult, int downloadResult, int percentage);
  void PostInstallResult(const RequestInfo& request, int installResult, std::uint32_t exitCode);

 private:
  void post(const RequestInfo& request, std::int32_t code, const char* extraKey, plist::Value extra);

  ipc::NotificationCenter& center_;
  int resultFd_;
};

}  // namespace purvek
