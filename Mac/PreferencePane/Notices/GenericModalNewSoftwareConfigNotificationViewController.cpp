/*
 * Loads the notice's picture by path, giving none when the name is empty or QPixmap cannot read
 * the file.
 */
#include "Mac/PreferencePane/Notices/GenericModalNewSoftwareConfigNotificationViewController.h"

namespace prefpane {

std::optional<QPixmap> GenericModalNewSoftwareConfigNotificationViewController::introductionImage() const {
  if (introductionImageName().isEmpty()) return std::nullopt;
  QPixmap picture(introductionImageName());
  if (picture.isNull()) return std::nullopt;
  return picture;
}

}  // namespace prefpane
