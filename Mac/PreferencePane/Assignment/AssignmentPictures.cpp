#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"

#include <QAbstractButton>
#include <QIcon>

#include <algorithm>

#include "Mac/CorvUIControls/NamedImages.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"

namespace prefpane {

QPixmap assignmentPicture(const std::string& name, bool retina) {
  const PaneResources* resources = PaneResources::sharedInstance();
  const auto image = resources ? resources->XimageNamedRetina(name, retina) : std::nullopt;
  if (!image || image->representations.empty()) return {};
  QPixmap picture = QPixmap::fromImage(image->representations.front().bitmap);
  picture.setDevicePixelRatio(static_cast<double>(picture.width()) / std::max(1, image->size().width()));
  return picture;
}

std::optional<QPixmap> windowPictureNamed(const std::string& name, bool retina) {
  if (auto library = corv::ui::imageNamed(QString::fromStdString(name))) return library;
  QPixmap own = assignmentPicture(name, retina);
  if (own.isNull()) return std::nullopt;
  return own;
}

std::optional<QPixmap> controlPicture(ControlPicture picture, bool retina) {
  return windowPictureNamed(controlPictureName(picture), retina);
}

void showControlPicture(QAbstractButton* button, ControlPicture picture) {
  if (!button) return;
  button->setProperty("imageName", controlPictureName(picture));
  const auto pixmap = controlPicture(picture, button->devicePixelRatioF() > 1.0);
  if (!pixmap) {
    button->setIcon(QIcon());
    return;
  }
  QIcon icon(*pixmap);
  icon.addPixmap(*pixmap, QIcon::Disabled);
  button->setIcon(icon);
  button->setIconSize(pixmap->deviceIndependentSize().toSize());
}

}  // namespace prefpane
