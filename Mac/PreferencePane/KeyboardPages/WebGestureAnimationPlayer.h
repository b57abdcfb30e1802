#pragma once
// The keyboard pages' gesture animations on the web animation looper (the onboarding
// host's web view). The window's pane library hands its pages the maker of these where the
// web engine can run. Main thread.

#include <QPointer>

#include <optional>

#include "Mac/Common/FoundationAdditions/Bytes.h"
#include "Mac/PreferencePane/Video/GestureAnimationPlayer.h"
#include "Mac/PreferencePane/Video/AnimationLooper.h"

namespace prefpane::keyboardpages {

class WebGestureAnimationPlayer final : public GestureAnimationPlayer {
 public:
  // The looper is a child of `parent` on `loop` (the window's, which outlives it);
  // `resourceKey` deciphers the animations' twins.
  WebGestureAnimationPlayer(QWidget* parent, runloop::RunLoop& loop, std::optional<corv::Bytes> resourceKey);
  ~WebGestureAnimationPlayer() override;

  // The maker of players on `loop` deciphering the animations with `resourceKey`.
  static Maker makerWithKey(std::optional<corv::Bytes> resourceKey, runloop::RunLoop& loop);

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
