#include "CorvMgrUpdater/ApplicationDelegate.h"

#include "CorvMgrUpdater/UpdaterLog.h"

namespace purvek {

using updater::kAppTag;

ApplicationDelegate::ApplicationDelegate(UpdateThread& thread, ipc::NotificationCenter& center,
                                         runloop::RunLoop& mainLoop, pid_t parent)
    : thread_(thread), center_(center), mainLoop_(mainLoop), parent_(parent) {}

ApplicationDelegate::~ApplicationDelegate() { applicationWillTerminate(); }

void ApplicationDelegate::applicationDidFinishLaunching() {
  corv::trace(kAppTag, 3, "[ApplicationDelegate applicationDidFinishLaunching]");
  observer_ = center_.addObserver(kUpdaterRequest, mainLoop_,
                                  [this](const ipc::Notification& notification) {
                                    corvaneUpdateRequestNotification(notification);
                                  });
  thread_.start();
}

void ApplicationDelegate::applicationWillTerminate() {
  if (observer_ == ipc::kNoObserver) return;
  corv::trace(kAppTag, 3, "[ApplicationDelegate applicationWillTerminate]");
  center_.removeObserver(observer_);
  observer_ = ipc::kNoObserver;
  thread_.join();
}

void ApplicationDelegate::corvaneUpdateRequestNotification(const ipc::Notification& notification) {
  if (!notification.senderProcess || *notification.senderProcess != parent_) {
    corv::trace(kAppTag, 0, "-- an abort request from process %d, not from the agent that started us (%d)! Ignoring.",
                notification.senderProcess ? static_cast<int>(*notification.senderProcess) : -1,
                static_cast<int>(parent_));
    return;
  }
  if (notification.userInfo.empty()) {
    corv::trace(kAppTag, 0, "-- userInfo in notification missing! Ignoring.");
    return;
  }
  const plist::Value* type = notification.userInfo.get("request_type");
  if (!type) {
    corv::trace(kAppTag, 0, "-- userInfo missing request type! Ignoring.");
    return;
  }
  if (type->integerOr(-1) != 0) return;
  corv::trace(kAppTag, 1, "-- a process requires CorvMgrUpdater.app to abort the current operation");
  thread_.requestAbort();
}

}  // namespace purvek
