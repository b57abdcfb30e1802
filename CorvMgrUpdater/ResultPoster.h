#pragma once
// The updater's one channel back: every result and progress step of its job as the
// distributed notification "com.corvane.corvmgr.updater_notification" with "message_id",
// "context_id", "ipc_result", "product_name" and, by kind, "exit_code" or
// "percent_progress".

#include <cstdint>

#include "CorvMgrUpdater/RequestInfo.h"
#include "Platform/ipc/NotificationCenter.h"

namespace purvek {

inline constexpr const char* kUpdaterNotification = "com.corvane.corvmgr.updater_notification";

class IPC {
 public:
  explicit IPC(ipc::NotificationCenter& center) : center_(center) {}

  void PostResult(const RequestInfo& request, int downloaderResult, int checkResult);
  void PostResult(const RequestInfo& request, int downloaderResult, int downloadResult, int percentage);
  void PostInstallResult(const RequestInfo& request, int installResult, std::uint32_t exitCode);

 private:
  void post(const RequestInfo& request, std::int32_t code, const char* extraKey, plist::Value extra);

  ipc::NotificationCenter& center_;
};

}  // namespace purvek
