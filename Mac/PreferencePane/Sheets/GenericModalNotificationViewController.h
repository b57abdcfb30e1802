#pragma once
// The plain notice: a text, an OK button that closes the sheet (return code 0) and, unless
// made without one, a cancel button that cancels it (return code 1). Buttons given no title
// read "OK" and "Cancel" in the texts the notice is made with.

#include <QString>
#include <QVBoxLayout>

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/PreferencePane/Sheets/ModalSheetViewController.h"

namespace prefpane {

class PaneResources;

class GenericModalNotificationViewController : public ModalSheetViewController {
 public:
  // What the buttons given no title read.
  struct UntitledButtons {
    QString ok;
    QString cancel;
    // "OK" and "Cancel" in the window's texts.
    static UntitledButtons in(const PaneResources& resources);
  };
  struct NoCancelButton {};

  // `resources`: the window's texts, whose "OK" and "Cancel" the untitled buttons read.
  explicit GenericModalNotificationViewController(const PaneResources& resources)  // with a cancel button
      : untitled_(UntitledButtons::in(resources)) {}
  GenericModalNotificationViewController(const PaneResources& resources, NoCancelButton)  // initWithNoCancelButton
      : GenericModalNotificationViewController(UntitledButtons::in(resources), NoCancelButton{}) {}
  GenericModalNotificationViewController(UntitledButtons untitled, NoCancelButton)
      : untitled_(std::move(untitled)), hasCancelButton_(false) {}
  const char* className() const override { return "GenericModalNotificationViewController"; }
  static const char* nibName() { return "GenericModalNotification"; }

  void setNotificationText(const QString& text) { notificationText_ = text; }
  const QString& notificationText() const { return notificationText_; }
  void setCancelButtonTitle(const QString& title) { cancelButtonTitle_ = title; }
  void setOkButtonTitle(const QString& title) { okButtonTitle_ = title; }
  bool hasCancelButton() const { return hasCancelButton_; }
  // Before the sheet is made: whether it has a cancel button.
  void setHasCancelButton(bool has) { hasCancelButton_ = has; }

  CorvaneRoundedButtonView* OkButtonOutlet() const { return okButton_; }
  CorvaneRoundedButtonView* cancelButtonOutlet() const { return cancelButton_; }

 protected:
  QWidget* loadSheet() override;
  // The notice's body above its buttons: the text (the titled notice adds its title).
  virtual void addBody(QWidget* sheet, QVBoxLayout* layout);
  // The notice's text in the body; the plain notice shows it as a label.
  virtual void addNotificationText(QWidget* sheet, QVBoxLayout* layout);

 private:
  UntitledButtons untitled_;
  QString notificationText_;
  QString cancelButtonTitle_;
  QString okButtonTitle_;
  bool hasCancelButton_ = true;
  QPointer<CorvaneRoundedButtonView> okButton_;
  QPointer<CorvaneRoundedButtonView> cancelButton_;
};

}  // namespace prefpane
