/*
 * Stores a title that addBody turns into a label while the sheet is being built.
 */
#pragma once
// The plain notice with a title above its text, in the palette's cyan.

#include "Mac/PreferencePane/Sheets/GenericModalNotificationViewController.h"

namespace prefpane {

class GenericModalNotificationWithTitleViewController : public GenericModalNotificationViewController {
 public:
  using GenericModalNotificationViewController::GenericModalNotificationViewController;
  const char* className() const override { return "GenericModalNotificationWithTitleViewController"; }
  // This hides the base's static function; base code still sees its own.
  static const char* nibName() { return "GenericModalNotificationWithTitle"; }

  // Just stores the text: a label already made does not change.
  void setTitleText(const QString& title) { titleText_ = title; }
  const QString& titleText() const { return titleText_; }
  CorvaneTextFieldView* titleTextOutlet() const { return titleTextOutlet_; }

 protected:
  void addBody(QWidget* sheet, QVBoxLayout* layout) override;

 private:
  QString titleText_;
  // Null until addBody has run, and again once the label is destroyed.
  QPointer<CorvaneTextFieldView> titleTextOutlet_;
};

}  // namespace prefpane
