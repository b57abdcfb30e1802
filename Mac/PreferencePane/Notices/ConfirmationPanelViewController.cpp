/*
 * Sets up a two-button confirmation whose texts are looked up by key from the panel's name, and
 * fills in its text when the sheet is loaded.
 */
#include "Mac/PreferencePane/Notices/ConfirmationPanelViewController.h"

#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

ConfirmationPanelViewController::ConfirmationPanelViewController(const PaneResources& resources, std::string nibName,
                                                                 const char* confirmKey)
    : GenericModalNotificationViewController(resources), resources_(resources), nibName_(std::move(nibName)) {
  setCancelButtonTitle(paneLocalizedString(resources_, "CANCEL"));
  setOkButtonTitle(paneLocalizedString(resources_, confirmKey));
}

QString ConfirmationPanelViewController::nibText() const {
  // For example, a panel named "DeletePanel" takes its text from the key "DeletePanelText".
  return paneLocalizedString(resources_, (nibName_ + "Text").c_str());
}

CorvaneTextFieldView* ConfirmationPanelViewController::textField() const {
  // Null until a sheet exists, so callers must check the result.
  return sheet() ? sheet()->findChild<CorvaneTextFieldView*>("notificationTextOutlet") : nullptr;
}

QWidget* ConfirmationPanelViewController::loadSheet() {
  // Set before the base builds the sheet, which shows this text. shownText() is pure virtual here,
  // so it could not be called from the constructor.
  setNotificationText(shownText());
  QWidget* sheet = GenericModalNotificationViewController::loadSheet();
  sheet->setObjectName(QString::fromStdString(nibName_));
  return sheet;
}

}  // namespace prefpane
