#include "Mac/PreferencePane/MoreSettings/MoreSettingsViewController.h"

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <stdexcept>

#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "MoreSettingsViewController";
constexpr int kSheetWidth = 760;
constexpr int kListWidth = 200;
constexpr int kContainerHeight = 420;
}  // namespace

MoreSettingsViewController::MoreSettingsViewController(const PaneResources& resources,
                                                       std::shared_ptr<const corv::ui::UIStrings> controlTexts)
    : resources_(resources), controlTexts_(std::move(controlTexts)) {
  if (!controlTexts_) throw std::invalid_argument("the More Settings sheet needs the texts its controls read");
}

MoreSettingsViewController::~MoreSettingsViewController() {
  // The pages own their views: none goes down with the sheet; and a page that outlives an
  // unshown sheet reports to nobody.
  takeShownViewOut();
  for (const PageRef& page : arraySettingsControllers_) page->setDelegate(nullptr);
}

void MoreSettingsViewController::addSettingsController(PageRef page) {
  if (!page) return;
  page->setDelegate(this);
  arraySettingsControllers_.push_back(std::move(page));
}

MoreSettingsControllerProtocol* MoreSettingsViewController::viewControllerToshow(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= arraySettingsControllers_.size()) return nullptr;
  return arraySettingsControllers_[static_cast<size_t>(index)].get();
}

QWidget* MoreSettingsViewController::loadSheet() {
  QVBoxLayout* layout = nullptr;
  QWidget* sheet = newSheetWindow(nibName(), kSheetWidth, &layout);
  corv::ui::UIStrings::attach(*sheet, controlTexts_);
  auto* body = new QHBoxLayout;
  buttonMatrixOutlet_ = new CorvaneButtonMatrixView(sheet);
  buttonMatrixOutlet_->setObjectName("buttonMatrixOutlet");
  buttonMatrixOutlet_->setFixedWidth(kListWidth);
  // The list of pages on a dark column of its own: the selected page's cyan title reads on
  // it (on the sheet's grey it would not).
  QPalette column = buttonMatrixOutlet_->palette();
  column.setColor(QPalette::Window, CorvaneAdditions::ostrelDarkGray());
  buttonMatrixOutlet_->setPalette(column);
  buttonMatrixOutlet_->setAutoFillBackground(true);
  for (size_t i = 0; i < arraySettingsControllers_.size(); ++i)
    buttonMatrixOutlet_->addButtonWithStringWithTag(
        QString::fromStdString(arraySettingsControllers_[i]->settingsItemName()), static_cast<int>(i));
  buttonMatrixOutlet_->setTarget(sheet);
  buttonMatrixOutlet_->setAction([this](CorvaneButtonMatrixView* sender) { matrixAction(sender); });
  buttonMatrixOutlet_->setMinimumHeight(kContainerHeight);  // its rows hang from its top
  body->addWidget(buttonMatrixOutlet_);
  settingsViewContainerOutlet_ = new QWidget(sheet);
  settingsViewContainerOutlet_->setObjectName("settingsViewContainerOutlet");
  settingsViewContainerOutlet_->setFixedHeight(kContainerHeight);
  auto* container = new QVBoxLayout(settingsViewContainerOutlet_);
  container->setContentsMargins(0, 0, 0, 0);
  container->setAlignment(Qt::AlignTop);  // a page hangs from the container's top
  body->addWidget(settingsViewContainerOutlet_, 1);
  layout->addLayout(body);

  okButton_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", sheet);
  okButton_->setObjectName("okButton");
  okButton_->setTitle(paneLocalizedString(resources_, "OK"));
  okButton_->setFixedSize(144, 36);
  QObject::connect(okButton_, &QAbstractButton::clicked, sheet, [this] { closeSheet(); });
  layout->addWidget(okButton_, 0, Qt::AlignRight);
  sheet->adjustSize();
  if (!arraySettingsControllers_.empty()) selectControllerAtIndex(0);
  return sheet;
}

void MoreSettingsViewController::takeShownViewOut() {
  if (!shownView_) return;
  shownView_->hide();
  shownView_->setParent(nullptr);
  shownView_ = nullptr;
}

void MoreSettingsViewController::selectControllerAtIndex(int index) {
  MoreSettingsControllerProtocol* page = viewControllerToshow(index);
  if (!page || !settingsViewContainerOutlet_) return;
  takeShownViewOut();
  if (QWidget* view = page->view()) {
    view->setParent(settingsViewContainerOutlet_);
    settingsViewContainerOutlet_->layout()->addWidget(view);
    view->show();
    shownView_ = view;
  }
  for (CorvaneButtonMatrixCell* cell : buttonMatrixOutlet_->cells()) cell->setOn(cell->tag == index);
  currentlySelectedController_ = page;
}

void MoreSettingsViewController::matrixAction(CorvaneButtonMatrixView* sender) {
  CorvaneButtonMatrixCell* row = sender ? sender->selectedCell() : nullptr;
  if (!row) return;
  MoreSettingsControllerProtocol* page = viewControllerToshow(row->tag);
  if (!page || page == currentlySelectedController_) return;
  selectControllerAtIndex(row->tag);
}

void MoreSettingsViewController::setStateData(const plist::Value& stateData) {
  for (const PageRef& page : arraySettingsControllers_) page->setStateData(stateData);
}

void MoreSettingsViewController::passStateDataFrom(const plist::Value& stateData,
                                                   MoreSettingsControllerProtocol* sender) {
  for (const PageRef& page : arraySettingsControllers_)
    if (page.get() != sender) page->setStateData(stateData);
}

void MoreSettingsViewController::GrayOutOkButton(bool gray) {
  if (okButton_) okButton_->setStyleSheetKey(gray ? "secondaryButtonStyleSheet" : "mainButtonStyleSheet");
}

void MoreSettingsViewController::viewDidFinishLoading() { paneLog(kTag, 3, "a settings page has finished loading"); }

void MoreSettingsViewController::sheetDidEndReturnCodeContextInfo(QWidget* sheet, std::int64_t returnCode,
                                                                  std::optional<bool> context) {
  paneLog(kTag, 3, "MoreSettingsViewController::sheetDidEnd (%lld)", static_cast<long long>(returnCode));
  takeShownViewOut();
  std::vector<PageRef> pages = std::move(arraySettingsControllers_);
  arraySettingsControllers_.clear();
  currentlySelectedController_ = nullptr;
  for (const PageRef& page : pages) {
    page->deInit();
    page->setDelegate(nullptr);
  }
  if (buttonMatrixOutlet_) buttonMatrixOutlet_->setAction(nullptr);
  ModalSheetViewController::sheetDidEndReturnCodeContextInfo(sheet, returnCode, context);
}

}  // namespace prefpane
