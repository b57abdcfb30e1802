#include "Platform/desktop/LeftHandedSetting.h"

std::unique_ptr<LeftHandedSetting> LeftHandedSetting::createDesktop(runloop::RunLoop& loop,
                                                                    const std::string& display) {
  if (auto gnome = createGnome(loop)) return gnome;
  if (auto x11 = createX11(loop, display)) return x11;
  return std::make_unique<FixedLeftHandedSetting>();
}

LeftHandedSetting::Observer LeftHandedSetting::observe(std::function<void()> changed) {
  auto handler = std::make_shared<std::function<void()>>(std::move(changed));
  observers_.push_back(handler);
  return handler;
}

void LeftHandedSetting::tellObservers() {
  auto observers = observers_;
  for (const auto& weak : observers)
    if (auto handler = weak.lock()) (*handler)();
}

int LeftHandedSetting::observers() const {
  int live = 0;
  for (const auto& weak : observers_) live += weak.expired() ? 0 : 1;
  return live;
}
