#pragma once
// Shows a scene-based web animation (its document "index" with a scene "Default") and
// switches its scenes: keyboard pages show a scene per hovered zone. The page gets the same
// bridge as an onboarding presentation; its "looping" and "current" messages change
// nothing. Enciphered twins of its files are served from memory. Clicks pass through.
//
// Main thread.

#include <QString>

#include <filesystem>
#include <optional>

#include "Mac/Onboarder/QBOnboarderBrowser.h"

namespace prefpane {

class AnimationLooper : public onboarder::QBOnboarderBrowser, private onboarder::QBOnboarderJavascriptDelegate {
 public:
  // `loop` is its maker's (the window's), which outlives the looper.
  explicit AnimationLooper(runloop::RunLoop& loop, QWidget* parent = nullptr,
                           std::optional<corv::Bytes> resourceKey = std::nullopt);

  // A document file (its folder is served); nothing for an empty path.
  void loadAnimationsAtURL(const std::filesystem::path& document);
  void startLoopingAnimation(const QString& scene);
  void stop();

  bool loaded() const { return loaded_; }
  const std::optional<QString>& currentAnimation() const { return current_; }
  bool looping() const { return current_.has_value(); }

  // The script that shows a scene; the name goes in as a JSON string.
  static QString showSceneScript(const QString& scene);

 private:
  bool processCommandFromOnboardingHTMLWithParameters(const std::string& command,
                                                      const std::optional<plist::Value>& parameters) override;

  std::optional<corv::Bytes> resourceKey_;
  bool loaded_ = false;
  std::optional<QString> current_;
};

}  // namespace prefpane
