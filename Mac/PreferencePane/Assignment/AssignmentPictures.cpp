#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"

#include <algorithm>

#include "Mac/CorvUIControls/NamedImages.h"
#include "Mac/PreferencePane/PaneResources.h"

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

}  // namespace prefpane
