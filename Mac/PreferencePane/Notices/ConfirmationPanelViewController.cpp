#include "Mac/PreferencePane/Notices/ConfirmationPanelViewController.h"

#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

ConfirmationPanelViewController::ConfirmationPanelViewController(std::string nibName, const char* confirmKey)
    : nibName_(std::move(nibName)) {
  setCancelButtonTitle(paneLocalizedString("CANCEL"));
  setOkButtonTitle(paneLocalizedString(confirmKey));
}

QString ConfirmationPanelViewController::nibText() const { return paneLocalizedString((nibName_ + "Text").c_str()); }

CorvaneTextFieldView* ConfirmationPanelViewController::textField() const {
  return sheet() ? sheet()->findChild<CorvaneTextFieldView*>("notificationTextOutlet") : nullptr;
}

QWidget* ConfirmationPanelViewController::loadSheet() {
  setNotificationText(shownText());
  QWidget* sheet = GenericModalNotificationViewController::loadSheet();
  sheet->setObjectName(QString::fromStdString(nibName_));
  return sheet;
}

}  // namespace prefpane
