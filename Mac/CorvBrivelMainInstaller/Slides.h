#pragma once
// The installer's slides. Each is one step of the sequence; the window controller holds
// only the current one. Every text goes through the region's brand and domain tokens.

#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "Mac/CorvBrivelMainInstaller/Controls/CorvButton.h"
#include "Mac/CorvBrivelMainInstaller/Controls/ProgressIndicators.h"
#include "Mac/CorvBrivelMainInstaller/Controls/TextField.h"
#include "Mac/CorvBrivelMainInstaller/InteractiveInstaller.h"
#include "Platform/ipc/DarwinNotifyCenter.h"

namespace setup {

class Slide : public QWidget, public TextFieldLinkDelegate {
 public:
  using Next = std::function<void(const std::string& name)>;
  Slide(std::string name, BVIInstallerWindowController& controller, Next onNext);

  const std::string& name() const { return name_; }
  bool japanRegion() const { return japanRegion_; }
  // Language, "-" and script when there is one, "_JP" in the Japan region.
  const std::string& localizationString() const { return localizationString_; }
  bool installing() const { return installing_; }

  virtual void viewDidLoad() {}
  virtual bool closeable() const { return true; }
  void linkClicked(const QUrl&) override {}

  // A text of the slide, with the region's tokens.
  QString text(const std::string& english) const;

 protected:
  TextField* addTextField(const std::string& english);
  CorvButton* addButton(const std::string& english, std::function<void()> action);
  void openIfMakers(const QUrl& url);

  BVIInstallerWindowController& controller_;
  Next onNext_;
  bool installing_ = false;

 private:
  std::string name_;
  bool japanRegion_ = false;
  std::string localizationString_;
};

class IntroSlide final : public Slide {
 public:
  using Slide::Slide;
  void viewDidLoad() override;

 private:
  runloop::SourceRef timer_;
};

class WelcomeSlide final : public Slide {
 public:
  WelcomeSlide(BVIInstallerWindowController& controller, Next onNext);
  void linkClicked(const QUrl& url) override;

  TextField* titleTextField;
  TextField* agreeTextField;
  CorvButton* button;
};

class AnalyticsSlide final : public Slide {
 public:
  AnalyticsSlide(BVIInstallerWindowController& controller, Next onNext);
  void linkClicked(const QUrl& url) override { openIfMakers(url); }
  void continueWithAnalytics();
  void continueWithoutAnalytics();

  TextField* text1;
  TextField* improveText;
  TextField* text2;
  CorvButton* yesButton;
  CorvButton* noButton;
};

class ProgressSlide final : public Slide {
 public:
  static constexpr std::chrono::seconds kLongerTextsDelay{60};
  static constexpr std::chrono::seconds kWaitForAgent{60};

  ProgressSlide(BVIInstallerWindowController& controller, Next onNext);
  ~ProgressSlide() override;
  void viewDidLoad() override;
  bool closeable() const override { return false; }

  CorvaneProgressIndicator* indicator;
  TextField* installText;
  TextField* text2;
  CorvButton* cancelButton;

 private:
  void installationWillTakeALittleLonger();
  void processDone(int status);
  void quitInstaller();

  ipc::DarwinNotifyCenter notify_;
  int notifyToken_ = 0;
  runloop::SourceRef timer_;
  runloop::SourceRef timerWaitingForDaemon_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class SuccessSlide final : public Slide {
 public:
  SuccessSlide(BVIInstallerWindowController& controller, Next onNext);
  void linkClicked(const QUrl& url) override { openIfMakers(url); }

  TextField* text1;
  TextField* text2;
  CorvButton* button;
};

// Where an installation that could not start ends, instead of a progress slide that stays
// still: the title says nothing was installed, the text why and what the user can do (the
// command that installs as root, with the user's answer); its button quits.
class NotInstalledSlide final : public Slide {
 public:
  NotInstalledSlide(BVIInstallerWindowController& controller, Next onNext);

  TextField* text1;
  TextField* text2;
  CorvButton* button;
};

}  // namespace setup
