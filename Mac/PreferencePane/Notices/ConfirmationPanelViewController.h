#pragma once
// The base of the window's two confirmations (restore defaults, delete an application
// profile): a text made from the panel's own text by key, CANCEL (cancelled, 1) and the
// confirming button (closed, 0).

#include <QString>

#include <string>

#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationViewController.h"

namespace prefpane {

class PaneResources;

class ConfirmationPanelViewController : public GenericModalNotificationViewController {
 public:
  // `nibName`: the panel; its own text is the text of key `<nibName>Text` in `resources`
  // (the window's, which outlive the panel).
  ConfirmationPanelViewController(const PaneResources& resources, std::string nibName, const char* confirmKey);

  const std::string& panelNibName() const { return nibName_; }
  // The panel's own text.
  QString nibText() const;
  CorvaneTextFieldView* textField() const;

 protected:
  QWidget* loadSheet() override;
  // The text shown, made when the sheet is.
  virtual QString shownText() const = 0;

 private:
  const PaneResources& resources_;
  std::string nibName_;
};

}  // namespace prefpane
