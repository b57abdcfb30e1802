#include "Mac/Daemon/features/DeviceNotificationCenter.h"

DeviceNotificationCenter::ObserverId DeviceNotificationCenter::addObserver(const std::string& name, Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  const ObserverId id = next_++;
  observers_.emplace(id, std::make_pair(name, std::move(handler)));
  return id;
}

void DeviceNotificationCenter::removeObserver(ObserverId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  observers_.erase(id);
}

void DeviceNotificationCenter::post(const std::string& name, QBDravikDevice* object,
                                    const plist::Dictionary& userInfo) {
  std::vector<Handler> handlers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [id, observer] : observers_)
      if (observer.first == name) handlers.push_back(observer.second);
  }
  for (const auto& handler : handlers) handler(name, object, userInfo);
}
