#pragma once
// A tutorial shown as a sheet of its own over a tour's sheet (the dial keyboard's tour
// shows its device tutorial and each plug-in's tutorial this way), tagged by the tour and
// telling it when it closes. OnboarderTutorialSheet is the window's QBOnboarder, which
// carries the onboarding host's presentation; tests hand in their own.
//
// Main thread.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Mac/PreferencePane/Onboarding/QBOnboarder.h"

namespace onboarder::tours {

class TourTutorialSheet;

class TourTutorialSheetDelegate {
 public:
  virtual ~TourTutorialSheetDelegate() = default;
  // The sheet closes, with the page's navigation hint (0 when it was cancelled).
  virtual void simpleSheetWillCloseNavigationHint(TourTutorialSheet& sheet, std::int32_t hint) = 0;
};

class TourTutorialSheet {
 public:
  virtual ~TourTutorialSheet() = default;
  void setInfo(std::optional<std::string> info) { info_ = std::move(info); }
  const std::optional<std::string>& info() const { return info_; }

  virtual bool completed() const = 0;
  // Opens over `parent` once its page has loaded, without animations; the device's package
  // falls back to the model's own. False when there is nothing to open.
  virtual bool openForDeviceInParentWindow(std::uint32_t modelId, std::uint32_t extendedId, QWidget* parent) = 0;
  virtual bool openForPluginInParentWindow(const std::string& pluginGUID, QWidget* parent) = 0;
  virtual void close() = 0;

 private:
  std::optional<std::string> info_;
};

// The window's sheet of the onboarding host's presentation, queued in `queue`.
class OnboarderTutorialSheet final : public TourTutorialSheet, private QBSimpleSheetDelegate {
 public:
  // None when the host's core cannot be made; `resources`: the window's texts.
  static std::unique_ptr<OnboarderTutorialSheet> make(TourTutorialSheetDelegate* delegate,
                                                      prefpane::ModalNotificationQueue* queue,
                                                      const prefpane::PaneResources& resources,
                                                      QBOnboarderCore::Context context);
  OnboarderTutorialSheet(TourTutorialSheetDelegate* delegate, std::shared_ptr<QBOnboarder> sheet);
  ~OnboarderTutorialSheet() override;

  bool completed() const override { return sheet_->completed(); }
  bool openForDeviceInParentWindow(std::uint32_t modelId, std::uint32_t extendedId, QWidget* parent) override;
  bool openForPluginInParentWindow(const std::string& pluginGUID, QWidget* parent) override;
  void close() override { sheet_->close(); }

 private:
  void simpleSheetWillCloseNavigationHint(QBOnboarder& sheet, std::int32_t hint) override;

  TourTutorialSheetDelegate* delegate_;
  std::shared_ptr<QBOnboarder> sheet_;
};

}  // namespace onboarder::tours
