#include "Mac/PreferencePane/Onboarding/QBOnboarder.h"

#include <QVBoxLayout>

#include "Mac/Onboarder/WebEngineSandbox.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Sheets/NotificationSettings.h"

namespace onboarder {

namespace {
constexpr const char* kTag = "Untagged";
}

std::shared_ptr<QBOnboarder> QBOnboarder::onboarderWithDelegate(QBSimpleSheetDelegate* delegate,
                                                                prefpane::ModalNotificationQueue* queue,
                                                                const prefpane::PaneResources& resources,
                                                                QBOnboarderCore::Context context, AskedBy askedBy) {
  if (const std::string why = WebEngineSandbox::refusal(); !why.empty()) {
    // Offered unasked, it is not missed: a notice would answer a question nobody asked.
    if (askedBy == AskedBy::kWindow) {
      prefpane::paneLog(kTag, 2, "-- no presentation to offer: %s", why.c_str());
      return nullptr;
    }
    // Asked for by the user: the window says the presentation cannot be opened.
    if (queue)
      if (auto notice = queue->modalNotificationDialog(
              prefpane::NotificationSettings::settingsWithClassTitleInfoCancelButtonTitle(
                  resources, "GenericModalNotificationViewController", "", kCannotBeOpenedTextKey, "OK")))
        queue->scheduleModalNotificationWithViewControllerWithCompletionBlock(
            std::move(notice), [](QWidget*, std::int64_t, std::optional<bool>) {});
    return nullptr;
  }
  auto core = QBOnboarderCore::core(std::move(context));
  if (!core || !core->view()) return nullptr;
  return std::make_shared<QBOnboarder>(delegate, queue, std::move(core));
}

QBOnboarder::QBOnboarder(QBSimpleSheetDelegate* delegate, prefpane::ModalNotificationQueue* queue,
                         std::unique_ptr<QBOnboarderCore> core)
    : delegate_(delegate), queue_(queue), core_(std::move(core)) {
  core_->setOnboarder(this);
}

QBOnboarder::~QBOnboarder() {
  // The core owns its view: out of the sheet before the sheet goes.
  if (core_->view()) core_->view()->setParent(nullptr);
  core_->setOnboarder(nullptr);
}

QWidget* QBOnboarder::loadSheet() {
  auto* sheet = new QWidget;
  sheet->setObjectName("QBOnboarder");
  // The size it wants: on a window smaller than that it is placed inside the window, its
  // page laid out to the room there (a fixed size stood out of the window, cut at its edges).
  sheet->resize(kSheetWidth, kSheetHeight);
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(core_->view());
  return sheet;
}

void QBOnboarder::remember(QWidget* window, int animations) {
  closedWhileLoading_ = false;
  setParentWindow(window);
  animations_ = animations;
}

bool QBOnboarder::openForModelIdExtendedIdInParentWindowFallBackToAnythingWithSameModelIdAnimations(
    std::uint32_t model, std::uint32_t extended, QWidget* window, bool fallBack, int animations) {
  if (model == 0 || !window) return false;
  remember(window, animations);
  return core_->openForModelIdExtendedIdInParentWindowFallBackToAnythingWithSameModelId(model, extended, window,
                                                                                       fallBack);
}

bool QBOnboarder::openForFeatureOfModelIdExtendedIdInParentWindowAnimations(std::int32_t feature, std::uint32_t model,
                                                                           std::uint32_t extended, QWidget* window,
                                                                           int animations) {
  if (feature == 0 || model == 0 || !window) return false;
  remember(window, animations);
  return core_->openForFeatureOfModelIdExtendedIdInParentWindow(feature, model, extended, window);
}

bool QBOnboarder::openForPluginInParentWindowAnimations(const std::string& identifier, QWidget* window,
                                                       int animations) {
  remember(window, animations);
  return core_->openForPluginInParentWindow(identifier, window);
}

bool QBOnboarder::openForPackageInParentWindowAnimations(const std::filesystem::path& folder, QWidget* window,
                                                        int animations) {
  remember(window, animations);
  return core_->openForPackageInParentWindowWithDeviceParam(folder, window, std::nullopt);
}

void QBOnboarder::openChildInParentWindow(QWidget* parent) {
  // A later finished load (the page loading more) finds the sheet up already.
  if (queued_) return;
  // Closed before its page had loaded: it does not come up afterwards.
  if (closedWhileLoading_) return;
  // The page's finish opens the sheet with all animations, whatever the open asked for.
  animations_ = 3;
  if (!queue_) {
    prefpane::paneLog(kTag, 0, "QBOnboarder: no notice queue to show the presentation in");
    return;
  }
  queued_ = true;
  setParentWindow(parent);
  std::weak_ptr<QBOnboarder> weak = weak_from_this();
  auto completion = [weak](QWidget*, std::int64_t, std::optional<bool>) {
    if (auto self = weak.lock()) self->queued_ = false;
  };
  // Over a sheet that is up (a tour's tutorial over the tour), at once: queued, it would wait
  // for that sheet to end, which waits for it.
  if (liesOnShownSheet(parent)) {
    queue_->addModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(shared_from_this(),
                                                                                     std::move(completion), parent);
    return;
  }
  queue_->scheduleModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(shared_from_this(),
                                                                                        std::move(completion), parent);
}

bool QBOnboarder::liesOnShownSheet(const QWidget* parent) const {
  if (!parent || !queue_) return false;
  for (const prefpane::ModalNotificationQueue::SheetRef& shown : queue_->arrayModalViewControllers())
    if (shown && shown.get() != this && shown->sheet() &&
        (shown->sheet() == parent || shown->sheet()->isAncestorOf(parent)))
      return true;
  return false;
}

void QBOnboarder::closeWithHint(std::int32_t hint) {
  if (delegate_) delegate_->simpleSheetWillCloseNavigationHint(*this, hint);
  if (!queued_) closedWhileLoading_ = true;
  closeSheet();
}

}  // namespace onboarder
