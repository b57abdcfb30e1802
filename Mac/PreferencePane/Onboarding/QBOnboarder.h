#pragma once
// The onboarding presentation as a sheet of the window's queue: it carries one core, opens
// over its parent window once the page has loaded, and tells its delegate with the page's
// navigation hint when it closes.
//
// Main thread.

#include <memory>

#include "Mac/Onboarder/OnboarderSheet.h"
#include "Mac/Onboarder/QBOnboarderCore.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Mac/PreferencePane/Sheets/ModalSheetViewController.h"

namespace prefpane {
class PaneResources;
}

namespace onboarder {

class QBOnboarder;

class QBSimpleSheetDelegate {
 public:
  virtual ~QBSimpleSheetDelegate() = default;
  virtual void simpleSheetWillCloseNavigationHint(QBOnboarder& sheet, std::int32_t hint) = 0;
};

class QBOnboarder : public prefpane::ModalSheetViewController,
                    public OnboarderSheet,
                    public std::enable_shared_from_this<QBOnboarder> {
 public:
  static constexpr int kSheetWidth = 1000;
  static constexpr int kSheetHeight = 655;

  // The notice's text when the web engine cannot run in this process.
  static constexpr const char* kCannotBeOpenedTextKey = "ONBOARDING_CANNOT_BE_OPENED";

  // Who asks for a presentation: a person (a button of the window), or the window by itself
  // (a device's first visit offers its tour).
  enum class AskedBy { kPerson, kWindow };

  // The sheet with a new core; none when the core cannot be made. Where the web engine
  // cannot run, a notice in `queue` says, in the texts of `resources` (the window's), that a
  // presentation a person asked for cannot be opened; one the window offers by itself goes
  // unsaid (only logged).
  static std::shared_ptr<QBOnboarder> onboarderWithDelegate(QBSimpleSheetDelegate* delegate,
                                                            prefpane::ModalNotificationQueue* queue,
                                                            const prefpane::PaneResources& resources,
                                                            QBOnboarderCore::Context context,
                                                            AskedBy askedBy = AskedBy::kPerson);
  QBOnboarder(QBSimpleSheetDelegate* delegate, prefpane::ModalNotificationQueue* queue,
              std::unique_ptr<QBOnboarderCore> core);
  ~QBOnboarder() override;
  const char* className() const override { return "QBOnboarder"; }

  QBOnboarderCore& core() { return *core_; }
  // None: the sheet's close is told to nobody.
  void setDelegate(QBSimpleSheetDelegate* delegate) { delegate_ = delegate; }
  bool completed() const { return core_->completed(); }
  int animations() const { return animations_; }

  bool presentationExistsForModelIdExtendedId(std::uint32_t model, std::uint32_t extended) const {
    return model != 0 && QBOnboarderCore::presentationExistsForModelIdExtendedId(model, extended);
  }
  bool presentationExistsForFeature(std::int32_t feature) const {
    return feature != 0 && QBOnboarderCore::presentationExistsForFeature(feature);
  }

  bool openForModelIdExtendedIdInParentWindowFallBackToAnythingWithSameModelIdAnimations(
      std::uint32_t model, std::uint32_t extended, QWidget* window, bool fallBack = false, int animations = 3);
  bool openForFeatureOfModelIdExtendedIdInParentWindowAnimations(std::int32_t feature, std::uint32_t model,
                                                                 std::uint32_t extended, QWidget* window,
                                                                 int animations = 3);
  bool openForPluginInParentWindowAnimations(const std::string& identifier, QWidget* window, int animations = 3);
  bool openForPackageInParentWindowAnimations(const std::filesystem::path& folder, QWidget* window,
                                              int animations = 3);

  // The page has loaded: the sheet goes into the window's queue over `parent`, or, when
  // `parent` is a sheet the queue shows, over it at once.
  void openChildInParentWindow(QWidget* parent) override;
  void close() { closeWithHint(kNavigationHintClose); }
  void closeWithHint(std::int32_t hint) override;

 protected:
  QWidget* loadSheet() override;

 private:
  void remember(QWidget* window, int animations);
  // `parent` is (or lies in) a sheet the window's queue shows now.
  bool liesOnShownSheet(const QWidget* parent) const;

  QBSimpleSheetDelegate* delegate_;
  prefpane::ModalNotificationQueue* queue_;
  std::unique_ptr<QBOnboarderCore> core_;
  int animations_ = 3;
  bool queued_ = false;
  bool closedWhileLoading_ = false;
};

}  // namespace onboarder
