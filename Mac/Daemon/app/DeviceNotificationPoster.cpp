/*
 * Sends notifications as bus signals from an object made on the owner's connection, while
 * observing is passed straight to the centre underneath. post and postTo check the texts and the
 * dictionary in the calling thread, then reach emit directly when they are on the loop already, or
 * through a closure queued on it. emit builds the signal, writes name, object and dictionary in
 * that order, and then calls the after-send hook.
 */
#include "Mac/Daemon/app/DeviceNotificationPoster.h"

#include <sdbus-c++/sdbus-c++.h>

#include "Mac/Daemon/Utils/AgentLog.h"
#include "Platform/ipc/BusNames.h"
#include "Platform/ipc/UserInfoCodec.h"

namespace agent {

DeviceNotificationPoster::DeviceNotificationPoster(ipc::NotificationCenter& inner, sdbus::IConnection& owner,
                                                   runloop::RunLoop& loop, std::function<void()> afterSend)
    : inner_(inner),
      loop_(loop),
      afterSend_(std::move(afterSend)),
      emitter_(sdbus::createObject(owner, ipc::bus::kPath)) {}

DeviceNotificationPoster::~DeviceNotificationPoster() { *alive_ = false; }

void DeviceNotificationPoster::post(const std::string& name, const std::string& object,
                                    const plist::Dictionary& userInfo) {
  // What has no wire form is refused here, in the caller, as every centre does.
  ipc::UserInfoCodec::validateText(name, "the notification name");
  ipc::UserInfoCodec::validateText(object, "object");
  ipc::UserInfoCodec::validate(userInfo);
  if (loop_.isCurrent()) {
    emit(name, object, userInfo);
    return;
  }
  // The arguments are captured by value, since the caller's references may be gone when the loop
  // runs this. The weak pointer no longer locks once the poster is destroyed, so a late post is
  // dropped instead of touching a dead object.
  loop_.perform([this, alive = std::weak_ptr<bool>(alive_), name, object, userInfo] {
    if (alive.lock()) emit(name, object, userInfo);
  });
}

void DeviceNotificationPoster::postTo(const std::string& destination, const std::string& name,
                                      const std::string& object, const plist::Dictionary& userInfo) {
  ipc::UserInfoCodec::validateText(destination, "the destination");
  ipc::UserInfoCodec::validateText(name, "the notification name");
  ipc::UserInfoCodec::validateText(object, "object");
  ipc::UserInfoCodec::validate(userInfo);
  if (loop_.isCurrent()) {
    emit(name, object, userInfo, destination);
    return;
  }
  loop_.perform([this, alive = std::weak_ptr<bool>(alive_), destination, name, object, userInfo] {
    if (alive.lock()) emit(name, object, userInfo, destination);
  });
}

void DeviceNotificationPoster::emit(const std::string& name, const std::string& object,
                                    const plist::Dictionary& userInfo, const std::string& destination) {
  // A bus error is logged and goes no further, so the caller of post is not told that its signal
  // was lost.
  try {
    auto signal = emitter_->createSignal(ipc::bus::kInterface, ipc::bus::kSignal);
    if (!destination.empty()) signal.setDestination(destination);
    signal << name << object;
    ipc::UserInfoCodec::write(signal, userInfo);
    emitter_->emitSignal(signal);
  } catch (const sdbus::Error& e) {
    agentLog("Application", 0, "notification \"%s\" not sent: %s", name.c_str(), e.what());
  }
  // Reached after a failed send as well, because the catch above does not return.
  if (afterSend_) afterSend_();
}

ipc::ObserverId DeviceNotificationPoster::addObserver(const std::string& name, runloop::RunLoop& loop,
                                                      Handler handler) {
  return inner_.addObserver(name, loop, std::move(handler));
}

void DeviceNotificationPoster::removeObserver(ipc::ObserverId id) { inner_.removeObserver(id); }

}  // namespace agent
