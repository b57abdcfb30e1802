#pragma once
// The More Settings sheet: a list of settings pages by name on the left, the selected
// page's view on the right, an OK button below. Pages are added before the sheet is first
// shown (the list is built once, when the sheet is made); the first is selected then. The
// sheet offers itself to every page as the delegate of asynchronous loading, passes state
// data on to every page, and when it ends sends every page deInit exactly once, shown or
// not, and lets go of them.
//
// May call: its pages, the base sheet. Main thread.

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "Mac/CorvUIControls/CorvaneButtonMatrixView.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsControllerProtocol.h"
#include "Mac/PreferencePane/Sheets/ModalSheetViewController.h"

namespace prefpane {

class PaneResources;

class MoreSettingsViewController final : public ModalSheetViewController,
                                         public MoreSettingsControllerDelegateProtocol {
 public:
  using PageRef = std::shared_ptr<MoreSettingsControllerProtocol>;

  // `resources`: the window's pictures and texts, which outlive the sheet; `controlTexts`: what
  // the sheet's controls read, handed to the sheet as it is made (none is refused with
  // std::invalid_argument).
  MoreSettingsViewController(const PaneResources& resources, std::shared_ptr<const corv::ui::UIStrings> controlTexts);
  ~MoreSettingsViewController() override;

  const char* className() const override { return "MoreSettingsViewController"; }
  static const char* nibName() { return "MoreSettings"; }

  // Appends a page; none is ignored.
  void addSettingsController(PageRef page);
  const std::vector<PageRef>& arraySettingsControllers() const { return arraySettingsControllers_; }
  MoreSettingsControllerProtocol* viewControllerToshow(int index) const;
  // Shows the page at that index (an index outside the list changes nothing).
  void selectControllerAtIndex(int index);
  MoreSettingsControllerProtocol* currentlySelectedController() const { return currentlySelectedController_; }
  // The list's action: shows the page of the selected row unless it is on screen already.
  void matrixAction(CorvaneButtonMatrixView* sender);
  // Passes the record on to every page.
  void setStateData(const plist::Value& stateData);
  // YES restyles the OK button as a secondary button, NO as the main one; it stays enabled.
  void GrayOutOkButton(bool gray);

  void viewDidFinishLoading() override;
  void passStateDataFrom(const plist::Value& stateData, MoreSettingsControllerProtocol* sender) override;
  void sheetDidEndReturnCodeContextInfo(QWidget* sheet, std::int64_t returnCode,
                                        std::optional<bool> context) override;

  CorvaneButtonMatrixView* buttonMatrixOutlet() const { return buttonMatrixOutlet_; }
  QWidget* settingsViewContainerOutlet() const { return settingsViewContainerOutlet_; }
  CorvaneRoundedButtonView* okButton() const { return okButton_; }

 protected:
  QWidget* loadSheet() override;

 private:
  void takeShownViewOut();

  std::vector<PageRef> arraySettingsControllers_;
  MoreSettingsControllerProtocol* currentlySelectedController_ = nullptr;
  const PaneResources& resources_;
  const std::shared_ptr<const corv::ui::UIStrings> controlTexts_;
  QPointer<QWidget> shownView_;
  QPointer<CorvaneButtonMatrixView> buttonMatrixOutlet_;
  QPointer<QWidget> settingsViewContainerOutlet_;
  QPointer<CorvaneRoundedButtonView> okButton_;
};

}  // namespace prefpane
