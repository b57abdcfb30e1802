#include "Mac/Daemon/features/QBPluginHost.h"

#include <mutex>

namespace {
struct Installed {
  std::mutex mutex;
  std::shared_ptr<QBPluginHost> host;
};
Installed& installed() {
  static Installed* slot = new Installed();
  return *slot;
}
}  // namespace

QBPluginHost& QBPluginHost::shared() {
  static QBPluginHost none;
  auto& slot = installed();
  std::lock_guard<std::mutex> lock(slot.mutex);
  return slot.host ? *slot.host : none;
}

void QBPluginHost::install(std::shared_ptr<QBPluginHost> host) {
  auto& slot = installed();
  std::lock_guard<std::mutex> lock(slot.mutex);
  slot.host = std::move(host);
}
