/*
 * Turns the watcher's plain callback into a published event: each notice passes through a static
 * filter on flags and display id, which gets back to the manager through userInfo.
 */
#include "CrossPlatform/travex/src/DisplayChangeCallbackManager.h"

#include "Platform/pointer/ScreenChanges.h"

namespace corvane::travex {

DisplayChangeCallbackManager::DisplayChangeCallbackManager(const WatcherFactory& makeWatcher) {
  // With an empty factory m_watcher stays null, and events come only from direct calls to the
  // public methods.
  if (makeWatcher)
    m_watcher = makeWatcher([this] { onDisplaysHaveChangedCallback(kMainDisplayId, 0, this); });
}

DisplayChangeCallbackManager::~DisplayChangeCallbackManager() { m_watcher.reset(); }

void DisplayChangeCallbackManager::onDisplaysHaveChangedCallback(std::uint32_t displayId, std::uint32_t flags,
                                                                 void* userInfo) {
  if (flags & kBeginConfigurationFlag) return;
  if (displayId != kMainDisplayId || !userInfo) return;
  static_cast<DisplayChangeCallbackManager*>(userInfo)->produceOnDisplayChanged();
}

void DisplayChangeCallbackManager::produceOnDisplayChanged() {
  Produce([](DisplayChangeEvents* events) { events->OnDisplayDidChange(); });
}

}  // namespace corvane::travex
