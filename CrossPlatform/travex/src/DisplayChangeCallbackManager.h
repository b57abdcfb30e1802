#pragma once
// This computer's screens changed: one OnDisplayDidChange to every subscriber per
// completed reconfiguration of the desktop. The notices come from the desktop's watcher
// (pointing::ScreenChanges) on its thread and are published there.

#include <cstdint>
#include <functional>
#include <memory>

#include "CrossPlatform/travex/lib/core_cpp/Producer.h"

namespace pointing {
class ScreenChanges;
}

namespace corvane::travex {

class DisplayChangeEvents {
 public:
  virtual ~DisplayChangeEvents() = default;
  virtual void OnDisplayDidChange() {}
};

class DisplayChangeCallbackManager : public Producer<DisplayChangeEvents> {
 public:
  // The flag of a call that announces a reconfiguration; only the call after it counts.
  static constexpr std::uint32_t kBeginConfigurationFlag = 1;
  // The display the desktop's watcher speaks for: the whole desktop, whose main monitor it is.
  static constexpr std::uint32_t kMainDisplayId = 0;

  // Makes the watcher with `makeWatcher`, handing it the callback; the watcher goes with
  // the manager, before its producer part, so no callback reaches a destroyed manager.
  using WatcherFactory = std::function<std::unique_ptr<pointing::ScreenChanges>(std::function<void()> callback)>;
  explicit DisplayChangeCallbackManager(const WatcherFactory& makeWatcher);
  ~DisplayChangeCallbackManager() override;

  static void onDisplaysHaveChangedCallback(std::uint32_t displayId, std::uint32_t flags, void* userInfo);
  void produceOnDisplayChanged();

 private:
  std::unique_ptr<pointing::ScreenChanges> m_watcher;
};

}  // namespace corvane::travex
