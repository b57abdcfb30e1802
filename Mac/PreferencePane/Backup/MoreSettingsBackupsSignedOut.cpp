#include "Mac/PreferencePane/Backup/MoreSettingsBackupsSignedOut.h"

#include <QObject>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/Backup/BackupPages.h"
#include "Mac/PreferencePane/Backup/BackupWindow.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "MoreSettingsBackupsSignedOut";
constexpr int kOriginationBackupPage = 2;

QWidget* currentPageWindow(const BackupPages& pages) {
  DeviceViewController* page = pages.currentPage();
  QWidget* view = page ? page->view() : nullptr;
  return view ? view->window() : nullptr;
}
}  // namespace

// The creation text's link delegate (the text field takes a QObject).
class MoreSettingsBackupsSignedOut::LinkDelegate final : public QObject, public CorvaneWebKitTextFieldLinkDelegate {
 public:
  explicit LinkDelegate(MoreSettingsBackupsSignedOut& page) : page_(page) {}
  void linkClicked(const QUrl& url) override { page_.linkClicked(url); }

 private:
  MoreSettingsBackupsSignedOut& page_;
};

MoreSettingsBackupsSignedOut::MoreSettingsBackupsSignedOut(BackupPages pages) : BackupChildPage(pages) {}

MoreSettingsBackupsSignedOut::~MoreSettingsBackupsSignedOut() {
  if (createIdLinkTxt_) createIdLinkTxt_->setDelegate(nullptr);
}

void MoreSettingsBackupsSignedOut::loadView(QWidget* view, QVBoxLayout* layout) {
  msgTextOutlet_ = new CorvaneTextFieldView(view);
  msgTextOutlet_->setObjectName("msgTextOutlet");
  msgTextOutlet_->setStringValue(pages_.localized("BACKUPS_SIGN_IN_TEXT"));
  layout->addWidget(msgTextOutlet_);
  loginButton_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", view);
  loginButton_->setObjectName("loginButton");
  loginButton_->setTitle(pages_.localized("LOG_IN"));
  QObject::connect(loginButton_, &QAbstractButton::clicked, view, [this] { loginFromBackups(); });
  layout->addWidget(loginButton_, 0, Qt::AlignLeft);
  createIdLinkTxt_ = new CorvaneWebKitTextField(view);
  createIdLinkTxt_->setObjectName("createIdLinkTxt");
  // White text and links (in the bold face): readable on the sheet's grey.
  createIdLinkTxt_->fontColor = QColor(Qt::white);
  createIdLinkTxt_->linkColor = QColor(Qt::white);
  // The size of the other More Settings pages' linked texts (unset, the browser's default
  // is twice the message's size).
  createIdLinkTxt_->fontSize = 14;
  createIdLinkTxt_->setText(pages_.localized("BACKUPS_CREATE_ACCOUNT_TEXT"));
  layout->addWidget(createIdLinkTxt_);
  // awakeFromNib: the page takes the text's links.
  linkDelegate_ = std::make_unique<LinkDelegate>(*this);
  createIdLinkTxt_->setDelegate(linkDelegate_.get());
}

// Both answers close the More Settings sheet first, which destroys this page: what follows
// uses only a copy of the pages' handle on the window.
void MoreSettingsBackupsSignedOut::loginFromBackups() {
  const BackupPages pages = pages_;
  BackupWindow* window = pages.window();
  if (!window) return;
  window->modalQueue().dismissModal();
  QBSSO* sso = pages.sso();
  if (!sso) return;
  if (auto* analytics = pages.analytics()) analytics->SSOLoginOrigination(kOriginationBackupPage);
  if (!sso->openInParentWindowCompletionBlock(currentPageWindow(pages), {}, QBSSO::Asked::ByUser))
    paneLog(kTag, 1, "-- the account sheet did not open");
}

void MoreSettingsBackupsSignedOut::linkClicked(const QUrl& url) {
  if (!url.hasFragment()) return;
  const BackupPages pages = pages_;
  BackupWindow* window = pages.window();
  if (!window) return;
  window->modalQueue().dismissModal();
  QBSSO* sso = pages.sso();
  if (!sso) return;
  QWidget* creation = sso->creationView();
  if (!creation && !sso->window()) return;
  if (!sso->openInParentWindowWithViewCompletionBlock(currentPageWindow(pages), sso->creationView(), {}))
    paneLog(kTag, 1, "-- the account creation did not open");
}

}  // namespace prefpane
