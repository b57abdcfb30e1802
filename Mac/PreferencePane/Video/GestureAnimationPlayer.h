#pragma once
// What a page plays its gesture animations on: a scene-based web animation loaded from its
// document, looping one scene at a time. The keyboard pages' web animation looper is one;
// the window hands its pages the maker of theirs (PagePlayers), and without one a page
// shows no player.

#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace prefpane {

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

  // Makes a player whose widget is a child of `parent`.
  using Maker = std::function<std::unique_ptr<GestureAnimationPlayer>(QWidget* parent)>;
};

}  // namespace prefpane
