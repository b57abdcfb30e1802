/*
 * Builds the restore sheet's page of four tabs and leads the user from choosing a backup through
 * the confirmation to a full or partial result. The choice lives in data_ as the entries'
 * "selected" flag; the rows mirror it, and the confirmation and the request read it from there.
 * yesClicked() starts a restore, and a reply, a time-out or a lacking agent link ends it in
 * restoreReplied(). That shows a result tab or, on failure, stays on the confirmation, where the
 * same button tries again. The view is built on the first view() call.
 */
#include "Mac/PreferencePane/Backup/MoreSettingsRestore.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Mac/Common/AppKitAdditions/NSColor+Hex.h"
#include "Mac/Common/AppKitAdditions/ViewAlpha.h"
#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/Backup/BackupDateFormat.h"
#include "Mac/PreferencePane/Backup/BackupList.h"
#include "Mac/PreferencePane/Backup/BackupPages.h"
#include "Mac/PreferencePane/Backup/BackupWindow.h"
#include "Mac/PreferencePane/Controls/CorvaneRadioboxView.h"
#include "Mac/PreferencePane/Pages/ControllerClass.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PreferencePane/Pages/PMouseSharedBaseControllerWithColvet.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "MoreSettingsRestore";
constexpr const char* kList = "List";
constexpr const char* kPrimary = "Primary";
constexpr const char* kSuccess = "Success";
constexpr const char* kPartial = "Partial";

// Restore results and where a closing came from, as analytics counts them.
enum RestoreStatus { kRestored = 0, kPartlyRestored = 1, kNotRestored = 2 };
// The confirmation tab serves both before a restore and after a failed one; failureShown() tells
// the two apart.
enum KeepOrigination { kFromConfirmation = 0, kFromError = 1 };
// There is no value for the Success and Partial tabs, because closing the sheet from those is not
// counted.
enum DismissOrigination { kDismissedList = 0, kDismissedConfirmation = 1, kDismissedFailure = 2 };

// A text that cannot be parsed gives an invalid QColor, not black or another fallback colour.
QColor styleColor(const char* text) {
  const auto c = Hex::colorFromStyleSpecificationString(text);
  return c ? QColor::fromRgbF(static_cast<float>(c->red), static_cast<float>(c->green), static_cast<float>(c->blue),
                              static_cast<float>(c->alpha))
           : QColor();
}

const plist::Dictionary* computerOf(const plist::Dictionary& entry) { return entry.getDict("computer"); }

// Gives an empty text when the entry has no "computer" dictionary, so callers need no test of
// their own.
QString computerText(const plist::Dictionary& entry, const char* key) {
  const plist::Dictionary* computer = computerOf(entry);
  return QString::fromStdString(computer ? computer->getString(key) : std::string());
}

// With the page's device page and its device picture's offset.
struct DevicePage {
  DeviceViewController* page = nullptr;
  std::uint32_t modelId = 0, unitId = 0;
};
// Without a current page the result has a null page and both ids 0. Callers test page, not the
// ids.
DevicePage currentDevicePage(const BackupPages& pages) {
  DeviceViewController* page = pages.currentPage();
  return page ? DevicePage{page, page->modelId(), page->unitId()} : DevicePage{};
}
}  // namespace

// The sheet's root view: it takes the keyboard focus so that Escape reaches the page.
class MoreSettingsRestore::RestoreView final : public ColorView {
 public:
  // Holds a plain reference to the page, so the view must not outlive it; the page's destructor
  // deletes the view for that reason.
  explicit RestoreView(MoreSettingsRestore& page) : page_(page) { setFocusPolicy(Qt::StrongFocus); }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      page_.cancelOperation();
      // Accepting the event keeps Qt from passing Escape on to the parent widget. Other keys go to
      // the base class as usual.
      event->accept();
      return;
    }
    ColorView::keyPressEvent(event);
  }

 private:
  MoreSettingsRestore& page_;
};

std::shared_ptr<MoreSettingsRestore> MoreSettingsRestore::controller(BackupPages pages) {
  return std::make_shared<MoreSettingsRestore>(pages);
}

MoreSettingsRestore::MoreSettingsRestore(BackupPages pages) : pages_(pages), deadline_(pages) {}

MoreSettingsRestore::~MoreSettingsRestore() {
  *alive_ = false;
  // view_ is null if its window has already deleted the view, and deleting null does nothing.
  // Otherwise the view goes here, and with it the button connections that capture this.
  delete view_.data();
}

QWidget* MoreSettingsRestore::view() {
  if (!view_) loadView();
  if (!loaded_) {
    // Set before the call, so that a view() call made during loading would not start viewDidLoad()
    // again.
    loaded_ = true;
    viewDidLoad();
  }
  return view_;
}

// Builds the controls only; viewDidLoad() fills them with the device and the backups afterwards.
void MoreSettingsRestore::loadView() {
  auto* root = new RestoreView(*this);
  root->setObjectName("MoreSettingsRestore");
  root->setColor(styleColor(kRowColor));
  root->setFixedSize(560, 420);
  view_ = root;
  auto* layout = new QVBoxLayout(root);
  auto* top = new QHBoxLayout;
  top->addStretch(1);
  auto* x = new QPushButton(QStringLiteral("\u00D7"), root);
  x->setObjectName("x");
  x->setFlat(true);
  QObject::connect(x, &QAbstractButton::clicked, root, [this] { close(); });
  x_ = x;
  top->addWidget(x);
  layout->addLayout(top);
  tabs_ = new QStackedWidget(root);
  tabs_->setObjectName("tabs");
  // The stack takes ownership of each tab, which is made without a parent. Every addWidget() is
  // paired with a push_back() in the same order, because showTab() and selectedTabIdentifier() use
  // one index for both lists. The list tab goes in first and is therefore the one shown at the
  // start.
  tabs_->addWidget(makeListTab());
  tabIdentifiers_.push_back(kList);
  tabs_->addWidget(makePrimaryTab());
  tabIdentifiers_.push_back(kPrimary);
  tabs_->addWidget(makeResultTab(kSuccess, "RESTORE_SUCCESS_TEXT"));
  tabIdentifiers_.push_back(kSuccess);
  tabs_->addWidget(makeResultTab(kPartial, "RESTORE_PARTIAL_TEXT"));
  tabIdentifiers_.push_back(kPartial);
  layout->addWidget(tabs_, 1);
}

QWidget* MoreSettingsRestore::makeListTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  auto* title = new CorvaneTextFieldView(tab);
  title->setStringValue(pages_.localized("RESTORE_CHOOSE_TEXT"));
  layout->addWidget(title);
  auto* scroll = new QScrollArea(tab);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->viewport()->setAutoFillBackground(false);
  table_ = new QWidget;
  table_->setObjectName("table");
  table_->setAutoFillBackground(false);
  // The layout must be in place before setWidget() below, which also takes ownership of table_.
  // reloadData() adds the rows to this layout later.
  auto* rows = new QVBoxLayout(table_);
  rows->setAlignment(Qt::AlignTop);
  rows->setSpacing(0);
  scroll->setWidget(table_);
  layout->addWidget(scroll, 1);
  auto* next = new CorvaneRoundedButtonView("mainButtonStyleSheet", tab);
  next->setObjectName("continue");
  next->setTitle(pages_.localized("CONTINUE"));
  QObject::connect(next, &QAbstractButton::clicked, tab, [this] { continueClicked(); });
  layout->addWidget(next, 0, Qt::AlignRight);
  return tab;
}

QWidget* MoreSettingsRestore::makePrimaryTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  header_ = new CorvaneTextFieldView(tab);
  header_->setObjectName("header");
  header_->setStringValue(pages_.localized("RESTORE_CONFIRM_TITLE"));
  layout->addWidget(header_);
  blurb_ = new CorvaneTextFieldView(tab);
  blurb_->setObjectName("blurb");
  blurb_->setStringValue(pages_.localized("RESTORE_CONFIRM_TEXT"));
  layout->addWidget(blurb_);
  auto* device = new QHBoxLayout;
  image_ = new QLabel(tab);
  image_->setObjectName("image");
  device->addWidget(image_);
  failure_ = new QLabel(QStringLiteral("!"), tab);
  failure_->setObjectName("failure");
  failure_->setStyleSheet("color: #E3342F; font-size: 28px; font-weight: bold;");
  // Hidden at first, and more than decoration: failureShown() reads this label's state, so the
  // first yesClicked() does not count as a retry.
  failure_->hide();
  device->addWidget(failure_);
  spinner_ = new QBSpinner(QRect(0, 0, 24, 24), 3.0, tab);
  spinner_->setObjectName("spinner");
  spinner_->setFixedSize(24, 24);
  device->addWidget(spinner_);
  device->addStretch(1);
  layout->addLayout(device);
  name_ = new CorvaneTextFieldView(tab);
  name_->setObjectName("name");
  layout->addWidget(name_);
  info_ = new CorvaneTextFieldView(tab);
  info_->setObjectName("info");
  layout->addWidget(info_);
  layout->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new CorvaneRoundedButtonView("secondaryButtonStyleSheet", tab);
  cancel_->setObjectName("cancel");
  cancel_->setMinimumWidth(230);
  cancel_->setTitle(pages_.localized("KEEP CURRENT SETTINGS"));
  // The action stays the same whatever title the button gets later. Whether it counts as keeping
  // the settings from the confirmation or from an error is decided at the click.
  QObject::connect(cancel_, &QAbstractButton::clicked, tab, [this] { keepSettingsClicked(); });
  buttons->addWidget(cancel_);
  ok_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", tab);
  ok_->setObjectName("ok");
  ok_->setTitle(pages_.localized("RESTORE"));
  QObject::connect(ok_, &QAbstractButton::clicked, tab, [this] { yesClicked(); });
  buttons->addWidget(ok_);
  layout->addLayout(buttons);
  return tab;
}

// A result tab has a text and no button of its own, so the user leaves it with the sheet's close
// button or Escape.
QWidget* MoreSettingsRestore::makeResultTab(const char* identifier, const char* textKey) {
  auto* tab = new QWidget;
  tab->setObjectName(identifier);
  auto* layout = new QVBoxLayout(tab);
  auto* text = new CorvaneTextFieldView(tab);
  text->setStringValue(pages_.localized(textKey));
  layout->addWidget(text);
  layout->addStretch(1);
  return tab;
}

void MoreSettingsRestore::viewDidLoad() {
  // The list is taken from the delegate only here, so the delegate must be set before the first
  // view() call. Without one the table stays empty.
  data_ = backupsListDelegate_ ? backupsListDelegate_->backups() : plist::Array{};
  BackupWindow* window = pages_.window();
  DeviceViewController* page = pages_.currentPage();
  if (window && page) {
    const auto device = window->findDeviceByPid(page->modelId());
    // The picture and the name are set only when the window, the page, the device, its image name
    // and the page's creation properties are all there. If one is missing both stay blank and the
    // restore can still be used.
    if (device && !device->imageName.empty()) {
      const QString name = QString::fromStdString(device->name);
      const plist::Dictionary& properties = page->pageClass().deviceControllerCreationProperties();
      if (!properties.empty()) {
        imageConstraint_ = properties.getReal(QBUIDeviceSSORestoreImageOffsetKey, 0);
        // A screen with a pixel ratio above 1.0, for example 2.0, asks for the picture with true,
        // a ratio of 1.0 with false.
        if (auto picture = windowPictureNamed(pages_.resources(), device->imageName, image_->devicePixelRatioF() > 1.0)) image_->setPixmap(*picture);
        name_->setStringValue(name);
      }
    }
  }
  reloadData();
}

void MoreSettingsRestore::reloadData() {
  // Deleting a row also takes it out of the table's layout. Rows that have already gone are null
  // in their QPointer. Do not call this from a row's click handler, as it would delete the button
  // that is still sending its signal.
  for (auto& row : rows_) delete row.data();
  rows_.clear();
  for (int i = 0; i < numberOfRowsInTableView(); ++i)
    if (BackupView* row = tableViewViewForRow(i)) {
      table_->layout()->addWidget(row);
      rows_.emplace_back(row);
    }
}

// Gives null for a row out of range, before the table exists and for an entry that is not a
// dictionary; reloadData() skips such a row. The new cell belongs to table_.
BackupView* MoreSettingsRestore::tableViewViewForRow(int row) {
  if (row < 0 || row >= numberOfRowsInTableView() || !table_) return nullptr;
  const plist::Dictionary* entry = data_[static_cast<std::size_t>(row)].asDict();
  if (!entry) return nullptr;
  auto* cell = new BackupView(table_);
  const bool selected = entry->getBool("selected");
  cell->name()->setState(selected);
  // Both texts go into one arg() call, which fills the places in a single pass. With two chained
  // calls, a computer named "Mac %2" would have part of its name replaced.
  cell->name()->setTitle(QStringLiteral("%1 %2").arg(pages_.localized("Settings from"), computerText(*entry, "name")));
  cell->setColor(styleColor(selected ? kSelectedRowColor : kRowColor));
  BackupWindow* window = pages_.window();
  const std::string here = window ? window->uniqueIdentifierForComputer().value_or("") : std::string();
  const QString identifier = computerText(*entry, "identifier");
  // An unknown identifier of this computer must not match an entry that has none: both texts would
  // be empty and equal, and the row would wrongly read "This computer".
  cell->iron()->setStringValue(!here.empty() && QString::fromStdString(here) == identifier
                                   ? pages_.localized("This computer")
                                   : computerText(*entry, "model"));
  cell->when()->setStringValue(BackupDateFormat::entryText(*entry, pages_.localized("at")));
  QAbstractButton* radio = cell->name();
  // With the cell as context the connection ends when the cell is deleted, so the captured button
  // is not used after that.
  QObject::connect(radio, &QAbstractButton::clicked, cell, [this, radio] { radioButtonClicked(radio); });
  QAbstractButton* hidden = cell->button();
  QObject::connect(hidden, &QAbstractButton::clicked, cell, [this, hidden] { hiddenButtonClicked(hidden); });
  return cell;
}

// Changes only how the row looks; the caller has to store the choice in data_.
void MoreSettingsRestore::setRowSelected(BackupView& row, bool selected) {
  row.name()->setState(selected);
  row.setColor(styleColor(selected ? kSelectedRowColor : kRowColor));
}

// Goes through every row instead of only the clicked one, so that the earlier choice is cleared in
// the same pass and one entry at most stays selected. Rows and entries are paired by index, so
// both lists must keep the same order. With three rows and a click on the second, the flags become
// false, true, false.
void MoreSettingsRestore::radioButtonClicked(QAbstractButton* radio) {
  for (std::size_t i = 0; i < data_.size() && i < rows_.size(); ++i) {
    BackupView* row = rows_[i];
    if (!row) continue;  // no loaded cell
    const bool chosen = row->name() == radio;
    setRowSelected(*row, chosen);
    data_[i].set("selected", chosen);
  }
}

// Turns a click on the row's other button into a click on its radio button. A row that is already
// selected is left alone.
void MoreSettingsRestore::hiddenButtonClicked(QAbstractButton* button) {
  for (std::size_t i = 0; i < rows_.size() && i < data_.size(); ++i) {
    BackupView* row = rows_[i];
    if (!row || row->button() != button) continue;
    const plist::Dictionary* entry = data_[i].asDict();
    if (entry && !entry->getBool("selected")) radioButtonClicked(row->name());
    return;
  }
}

// Changes data_ only. Rows already built keep their look until reloadData() makes them again.
void MoreSettingsRestore::selectOneBackup(std::size_t index) { BackupList::selectOnly(data_, index); }

// An identifier that is not in the list leaves the current tab as it is.
void MoreSettingsRestore::showTab(const char* identifier) {
  for (std::size_t i = 0; i < tabIdentifiers_.size(); ++i)
    if (tabIdentifiers_[i] == identifier) tabs_->setCurrentIndex(static_cast<int>(i));
}

// Gives an empty text before the view is built, which matches none of the tabs.
std::string MoreSettingsRestore::selectedTabIdentifier() const {
  const int index = tabs_ ? tabs_->currentIndex() : -1;
  return index >= 0 && static_cast<std::size_t>(index) < tabIdentifiers_.size()
             ? tabIdentifiers_[static_cast<std::size_t>(index)]
             : std::string();
}

// isHidden() tells whether the label itself was hidden, whatever its parents do. isVisible() would
// also be false while another tab or no window is shown.
bool MoreSettingsRestore::failureShown() const { return failure_ && !failure_->isHidden(); }

void MoreSettingsRestore::continueClicked() {
  view();  // the page's controls exist
  // Repeats the chosen backup's computer and time on the confirmation. Without a selected entry
  // the tab still changes, and yesClicked() then stops at the empty path.
  if (const plist::Dictionary* entry = BackupList::selectedEntry(data_))
    info_->setStringValue(QStringLiteral("%1\n%2").arg(computerText(*entry, "name"),
                                                       BackupDateFormat::entryText(*entry, pages_.localized("at"))));
  showTab(kPrimary);
}

void MoreSettingsRestore::yesClicked() {
  view();  // the page's controls exist
  // Must come before failure_ is hidden below, since that label is the only sign that this click
  // is a retry.
  if (failureShown()) recordRetryInAnalytics();
  const plist::Dictionary* entry = BackupList::selectedEntry(data_);
  const std::string path = entry ? entry->getString("path") : std::string();
  // Returns before any control is changed, so the confirmation stays usable when there is nothing
  // to restore.
  if (path.empty()) return;
  header_->setStringValue(pages_.localized("RESTORING SETTINGS"));
  blurb_->hide();
  failure_->hide();
  // The device and the backup's text are dimmed while the restore runs.
  corv::setAlphaValue(*image_, 0.5);
  corv::setAlphaValue(*name_, 0.5);
  corv::setAlphaValue(*info_, 0.2);
  ok_->hide();
  cancel_->setTitle(pages_.localized("CANCEL"));
  cancelConstraint_ = kButtonShiftedConstant;
  spinner_->start();
  cancel_->hide();
  // Hiding the close button also blocks Escape, because cancelOperation() tests it. Together with
  // the hidden cancel button this keeps the sheet's own controls from closing it until
  // restoreReplied() shows both again.
  x_->hide();
  // Armed before anything is sent, so that each path below has an end. The weak pointer lets the
  // handler see that the page has been destroyed in the meantime.
  deadline_.arm([this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.lock()) return;
    paneLog(kTag, 1, "-- the restore got no answer in time");
    restoreReplied(false, plist::Dictionary{{"error_code", QBSSO::kTimedOutCode}});
  });
  if (!pages_.agent()) {
    // No link to the agent: nothing can be sent, and the window has let go of its devices;
    // the restore fails on the next turn as a request without a link does.
    paneLog(kTag, 1, "-- no agent link: the restore is not sent");
    pages_.loop().perform([this, alive = std::weak_ptr<bool>(alive_)] {
      // Settling here keeps the deadline armed above from reporting the same failure a second
      // time.
      if (alive.lock() && deadline_.settle())
        restoreReplied(false, plist::Dictionary{{"error_code", QBSSO::kTimedOutCode}});
    });
    return;
  }
  QBSSO* sso = pages_.sso();
  DeviceViewController* page = pages_.currentPage();
  if (!sso || !page) {
    paneLog(kTag, 1, "-- no account controller or device page: the restore is not sent");
    return;  // ends at the deadline
  }
  // The device page of now reloads after the reply, whichever page is shown by then.
  QPointer<QWidget> pageView = page->view();
  sso->restoreBackUpWithResponse(path, [this, alive = std::weak_ptr<bool>(alive_), page, pageView](
                                           bool succeeded, const plist::Dictionary& info, const std::string&) {
    // The order matters: alive must be tested before deadline_, a member of the page, is used. A
    // reply that comes after the time-out stops here, so the failure already shown is not replaced
    // by a result.
    if (!alive.lock() || !deadline_.settle()) return;
    restoreReplied(succeeded, info);
    // A partial restore counts as succeeded and reloads the page too. The plain page pointer is
    // used only while its view still exists.
    if (!succeeded || !pageView) return;
    page->refreshSettings();
    // Only pages of this class have the group button; for others the cast gives null and the step
    // is skipped.
    if (auto* colvet = dynamic_cast<PMouseSharedBaseControllerWithColvet*>(page)) colvet->defaultGroupButtonClicked();
    if (BackupWindow* window = pages_.window()) window->updateBadge();
  });
}

// The common end of a restore. It brings back the two ways to close the sheet first, then counts
// the result, then shows it.
void MoreSettingsRestore::restoreReplied(bool succeeded, const plist::Dictionary& info) {
  cancel_->show();
  x_->show();
  const bool partial = info.getBool("partial");
  // "partial" matters only for a success: succeeded with partial gives 1, succeeded without it 0,
  // and a failure gives 2 whatever "partial" says.
  const int status = !succeeded ? kNotRestored : partial ? kPartlyRestored : kRestored;
  recordRestoreResultInAnalyticsWithCodeStatus(static_cast<std::uint64_t>(info.getInteger("code")), status);
  if (!succeeded) {
    showFailed();
    return;
  }
  // The profiles left out are only written to the log; the user sees the general text of the
  // Partial tab. A missing "profiles" or one that is not an array is skipped.
  if (const plist::Value* profiles = info.get("profiles"); profiles && profiles->asArray())
    for (const plist::Value& p : *profiles->asArray())
      if (const plist::Dictionary* profile = p.asDict())
        paneLog(kTag, 2, "-- not restored: profile %s (%s), code %lld", profile->getString("name").c_str(),
                profile->getString("bundleId").c_str(), static_cast<long long>(profile->getInteger("code")));
  spinner_->stop();
  showTab(partial ? kPartial : kSuccess);
}

// Turns the confirmation tab into its failed state without changing tabs. The selection in data_
// is untouched, so the retry button runs yesClicked() for the same backup.
void MoreSettingsRestore::showFailed() {
  spinner_->stop();
  header_->setStringValue(pages_.localized("COULD NOT RESTORE BACKUP"));
  blurb_->setStringValue(QStringLiteral("%1\n%2").arg(pages_.localized("There was an error trying to restore your backup."),
                                                      pages_.localized("Please try again.")));
  blurb_->show();
  // From here on failureShown() is true, which makes the next yesClicked() a retry and a closing
  // one that came from an error.
  failure_->show();
  ok_->setTitle(pages_.localized("TRY AGAIN"));
  ok_->show();
  cancel_->setTitle(pages_.localized("KEEP CURRENT SETTINGS"));
  okConstraint_ = kButtonShiftedConstant;
  cancelConstraint_ = kCancelOnFailureConstant;
}

// Recorded before closing, while the controls that tell the origin still exist; close() keeps the
// same order.
void MoreSettingsRestore::keepSettingsClicked() {
  recordKeepSettingsClicked();
  closeSheet();
}

void MoreSettingsRestore::close() {
  recordUIDismissedInAnayltics();
  closeSheet();
}

void MoreSettingsRestore::cancelOperation() {
  // Escape works only where the close button does. Before the view is built x_ is null and nothing
  // happens.
  if (x_ && !x_->isHidden() && x_->isEnabled()) close();
}

// Prefers the sheet that shows this page. Without one it closes the window around the view, but
// not when the view is itself the top-level window.
void MoreSettingsRestore::closeSheet() {
  if (auto sheet = sheet_.lock()) sheet->close();
  else if (view_ && view_->window() != view_) view_->window()->close();
}

// The ids are those of the device page shown when the result arrives. Without a page or analytics
// nothing is counted, as in the other record methods.
void MoreSettingsRestore::recordRestoreResultInAnalyticsWithCodeStatus(std::uint64_t code, int status) {
  const DevicePage device = currentDevicePage(pages_);
  auto* analytics = pages_.analytics();
  if (device.page && analytics)
    analytics->SSOSettingsRestoredForProductUnitResultStatus(device.modelId, device.unitId, code, status);
}

void MoreSettingsRestore::recordRetryInAnalytics() {
  const DevicePage device = currentDevicePage(pages_);
  auto* analytics = pages_.analytics();
  if (device.page && analytics) analytics->SSORetryRestorationForProductUnit(device.modelId, device.unitId);
}

void MoreSettingsRestore::recordKeepSettingsClicked() {
  const DevicePage device = currentDevicePage(pages_);
  auto* analytics = pages_.analytics();
  if (device.page && analytics)
    analytics->SSOKeepSettingsForProductUnitOrigination(device.modelId, device.unitId,
                                                        failureShown() ? kFromError : kFromConfirmation);
}

void MoreSettingsRestore::recordUIDismissedInAnayltics() {
  const DevicePage device = currentDevicePage(pages_);
  auto* analytics = pages_.analytics();
  if (!device.page || !analytics) return;
  const std::string tab = selectedTabIdentifier();
  // Stays -1 on the Success and Partial tabs, and then nothing is sent. Closing from the list
  // gives 0, from the confirmation 1, and from the same tab after a failure 2.
  int origination = -1;
  if (tab == kList) origination = kDismissedList;
  else if (tab == kPrimary) origination = failureShown() ? kDismissedFailure : kDismissedConfirmation;
  if (origination >= 0) analytics->SSOUIDismissedForProductUnitOrigination(device.modelId, device.unitId, origination);
}

}  // namespace prefpane
