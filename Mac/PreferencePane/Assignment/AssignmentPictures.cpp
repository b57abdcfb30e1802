/*
 * Looks a picture up by name and puts it on a button. The controls library is tried first and the
 * window's resources second; assignmentPicture sets the pixel ratio, so that showControlPicture
 * can size the icon in points.
 */
#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"

#include <QAbstractButton>
#include <QIcon>

#include <algorithm>

#include "Mac/CorvUIControls/NamedImages.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"

namespace prefpane {

QPixmap assignmentPicture(const PaneResources& resources, const std::string& name, bool retina) {
  const auto image = resources.XimageNamedRetina(name, retina);
  if (!image || image->representations.empty()) return {};
  QPixmap picture = QPixmap::fromImage(image->representations.front().bitmap);
  // Bitmap pixels per point of image width: a 64 pixel bitmap for a 32 point image gives 2.0. The
  // lower bound of 1 keeps a zero width from dividing.
  picture.setDevicePixelRatio(static_cast<double>(picture.width()) / std::max(1, image->size().width()));
  return picture;
}

std::optional<QPixmap> windowPictureNamed(const PaneResources& resources, const std::string& name, bool retina) {
  if (auto library = corv::ui::imageNamed(QString::fromStdString(name))) return library;
  QPixmap picture = assignmentPicture(resources, name, retina);
  if (picture.isNull()) return std::nullopt;
  return picture;
}

std::optional<QPixmap> controlPicture(const PaneResources& resources, ControlPicture picture, bool retina) {
  return windowPictureNamed(resources, controlPictureName(picture), retina);
}

void showControlPicture(const PaneResources& resources, QAbstractButton* button, ControlPicture picture) {
  if (!button) return;
  button->setProperty("imageName", controlPictureName(picture));
  const auto pixmap = controlPicture(resources, picture, button->devicePixelRatioF() > 1.0);
  if (!pixmap) {
    button->setIcon(QIcon());
    return;
  }
  QIcon icon(*pixmap);
  // The same pixmap is added for the disabled state, or Qt would draw a greyed version of it.
  icon.addPixmap(*pixmap, QIcon::Disabled);
  button->setIcon(icon);
  button->setIconSize(pixmap->deviceIndependentSize().toSize());
}

}  // namespace prefpane
