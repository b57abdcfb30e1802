/*
 * Hands the gesture animation calls on to an AnimationLooper that the parent widget owns and
 * deletes. The looper is held through a QPointer, which turns null once the looper is destroyed,
 * so a player that outlives its parent does nothing when called and reports no animation.
 */
#include "Mac/PreferencePane/KeyboardPages/WebGestureAnimationPlayer.h"

namespace prefpane::keyboardpages {

WebGestureAnimationPlayer::WebGestureAnimationPlayer(QWidget* parent, runloop::RunLoop& loop,
                                                     std::optional<corv::Bytes> resourceKey)
    : looper_(new AnimationLooper(loop, parent, std::move(resourceKey))) {
  looper_->setObjectName("gestureAnimations");
}

WebGestureAnimationPlayer::~WebGestureAnimationPlayer() = default;

GestureAnimationPlayer::Maker WebGestureAnimationPlayer::makerWithKey(std::optional<corv::Bytes> resourceKey,
                                                                      runloop::RunLoop& loop) {
  // The key is copied for each player, so one maker can be called repeatedly. The loop is captured
  // by reference and must outlive the maker.
  return [key = std::move(resourceKey), &loop](QWidget* parent) -> std::unique_ptr<GestureAnimationPlayer> {
    return std::make_unique<WebGestureAnimationPlayer>(parent, loop, key);
  };
}

void WebGestureAnimationPlayer::loadAnimationsAtURL(const std::filesystem::path& document) {
  if (looper_) looper_->loadAnimationsAtURL(document);
}

std::optional<QString> WebGestureAnimationPlayer::currentAnimation() const {
  return looper_ ? looper_->currentAnimation() : std::nullopt;
}

void WebGestureAnimationPlayer::startLoopingAnimation(const QString& scene) {
  if (looper_) looper_->startLoopingAnimation(scene);
}

void WebGestureAnimationPlayer::stop() {
  if (looper_) looper_->stop();
}

}  // namespace prefpane::keyboardpages
