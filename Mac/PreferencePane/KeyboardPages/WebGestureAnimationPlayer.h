#pragma once
// The keyboard pages' gesture animations on the web animation looper (the onboarding
// host's web view): a page's player while one is installed. The window's pane library
// installs it; without it a page shows no player. Main thread.

#include <QPointer>

#include <optional>

#include "Mac/Common/FoundationAdditions/Bytes.h"
#include "Mac/PreferencePane/KeyboardPages/GestureAnimationPlayer.h"
#include "Mac/PreferencePane/Video/AnimationLooper.h"

namespace prefpane::keyboardpages {

class WebGestureAnimationPlayer final : public GestureAnimationPlayer {
 public:
  // The looper is a child of `parent`; `resourceKey` deciphers the animations' twins.
  WebGestureAnimationPlayer(QWidget* parent, std::optional<corv::Bytes> resourceKey);
  ~WebGestureAnimationPlayer() override;

  // Makes the pages' players web loopers (`install`), or none again (`uninstall`).
  static void install(std::optional<corv::Bytes> resourceKey);
  static void uninstall() { maker() = nullptr; }

  QWidget* widget() override { return looper_; }
  bool loaded() const override { return looper_ && looper_->loaded(); }
  void loadAnimationsAtURL(const std::filesystem::path& document) override;
  bool looping() const override { return looper_ && looper_->looping(); }
  std::optional<QString> currentAnimation() const override;
  void startLoopingAnimation(const QString& scene) override;
  void stop() override;

 private:
  QPointer<AnimationLooper> looper_;  // its parent's
};

}  // namespace prefpane::keyboardpages
