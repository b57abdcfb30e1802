#pragma once
// The renderer while the user's session may be locked: a locked session masks the screen,
// so the renderer answers that it should ignore events and draws nothing (the drawing
// requests are dropped, logged) until the session is unlocked. Registrations still pass,
// so the renderer knows every plug-in when the screen comes back. The lock state is the
// session's LockedHint as the agent learns it (power::SessionEvents), handed in on the
// main thread.

#include <atomic>
#include <memory>

#include "CrossPlatform/plugin_manager/src/OverlayVaridivo.h"

class SessionLockedOverlay : public OverlayVaridivo {
 public:
  // The session's lock state, shared by the agent (which sets it) and the renderer.
  class LockState {
   public:
    void setLocked(bool locked) { locked_ = locked; }
    bool locked() const { return locked_; }

   private:
    std::atomic<bool> locked_{false};
  };

  SessionLockedOverlay(std::unique_ptr<OverlayVaridivo> renderer, std::shared_ptr<const LockState> lock)
      : renderer_(std::move(renderer)), lock_(std::move(lock)) {}

  void init() override { renderer_->init(); }
  void registerPlugin(std::string plugin, const std::string& applicationPath, std::string session,
                      const std::string& toolsManifestPath, bool flag) override;
  void unregisterPlugin(std::string plugin, std::string session, const void* reserved) override;
  VaridivoAnswer dispatchToOverlayForPlugin(const std::string& plugin, std::string session,
                                            const VaridivoRequest& request) override;
  VaridivoAnswer changeToolOptionForPlugin(const std::string& plugin, std::string session,
                                           const VaridivoRequest& request) override;
  bool shouldIgnoreEvents() override { return lock_->locked(); }

 private:
  bool Dropped(const std::string& plugin, const VaridivoRequest& request) const;

  std::unique_ptr<OverlayVaridivo> renderer_;
  std::shared_ptr<const LockState> lock_;
};
