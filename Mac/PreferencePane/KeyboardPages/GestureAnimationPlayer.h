#pragma once
// What a keyboard page plays its gesture animations on: a scene-based web animation loaded
// from its document, looping one scene at a time. The window's web animation looper is
// one; none is made where no maker is installed (the page then shows no player).

#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace prefpane::keyboardpages {

class GestureAnimationPlayer {
 public:
  virtual ~GestureAnimationPlayer() = default;
  virtual QWidget* widget() = 0;
  virtual bool loaded() const = 0;
  virtual void loadAnimationsAtURL(const std::filesystem::path& document) = 0;
  virtual bool looping() const = 0;
  virtual std::optional<QString> currentAnimation() const = 0;
  virtual void startLoopingAnimation(const QString& scene) = 0;
  virtual void stop() = 0;

  using Maker = std::function<std::unique_ptr<GestureAnimationPlayer>(QWidget* parent)>;
  static Maker& maker() {
    static Maker installed;
    return installed;
  }
};

}  // namespace prefpane::keyboardpages
