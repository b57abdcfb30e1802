#pragma once
// The device's tutorial presentation as a guided tour uses it: preloaded before the tour's
// sheet comes up, moved into the sheet on the tutorial page, tagged with the tour's session
// tag, and telling the tour how it ended. OnboarderCorePresentation is the onboarding
// host's (a web view); tests hand in their own.
//
// Main thread.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Mac/Onboarder/QBOnboarderCore.h"

namespace onboarder::tours {

class TourPresentationDelegate {
 public:
  virtual ~TourPresentationDelegate() = default;
  // The page's "close" (0), "proceed" and "done" (1), "back" (2).
  virtual void closeOnboarderHint(std::int32_t hint) = 0;
  // Escape.
  virtual void closeOnboarder() = 0;
};

class TourPresentation {
 public:
  virtual ~TourPresentation() = default;
  void setDelegate(TourPresentationDelegate* delegate) { delegate_ = delegate; }
  TourPresentationDelegate* delegate() const { return delegate_; }
  void setInfo(std::optional<std::string> info) { info_ = std::move(info); }
  const std::optional<std::string>& info() const { return info_; }

  // Starts loading the device's package ("Onboarding/0x%08X_0x%04X", with the fall-back the
  // model's own); `done` runs once the page has loaded. False, and `done` never runs, when
  // there is no package or loading cannot start.
  virtual bool preloadForDeviceExtendedIdFallBackToAnythingWithSameModelIdDone(std::uint32_t modelId,
                                                                               std::uint32_t extendedId,
                                                                               bool fallBack,
                                                                               std::function<void()> done) = 0;
  virtual bool completed() const = 0;
  virtual QWidget* view() const = 0;
  virtual bool movePreloadedPresentationToParentWindow(QWidget* window) = 0;

 private:
  TourPresentationDelegate* delegate_ = nullptr;
  std::optional<std::string> info_;
};

// The onboarding host's presentation core, over `context`.
class OnboarderCorePresentation final : public TourPresentation, private QBOnboarderCoreDelegate {
 public:
  explicit OnboarderCorePresentation(QBOnboarderCore::Context context);
  ~OnboarderCorePresentation() override;

  bool preloadForDeviceExtendedIdFallBackToAnythingWithSameModelIdDone(std::uint32_t modelId,
                                                                       std::uint32_t extendedId, bool fallBack,
                                                                       std::function<void()> done) override;
  bool completed() const override { return core_->completed(); }
  QWidget* view() const override { return core_->view(); }
  bool movePreloadedPresentationToParentWindow(QWidget* window) override {
    return core_->movePreloadedPresentationToParentWindow(window);
  }
  QBOnboarderCore& core() { return *core_; }

 private:
  void onboarderReadyForDisplay(QBOnboarderCore&) override {}
  void closeOnboarder(QBOnboarderCore&) override;
  void closeOnboarderHint(QBOnboarderCore&, std::int32_t hint) override;

  std::unique_ptr<QBOnboarderCore> core_;
};

}  // namespace onboarder::tours
