/*
 * Finds a PNG by name in the resource bundle and loads it, giving nullopt both when there is no
 * path and when the file fails to load.
 */
#include "Mac/PreferencePane/Assignment/Emoji/Controls/EmojiPictures.h"

#include "Mac/PreferencePane/Helpers/PaneResources.h"

namespace prefpane::emojipictures {

std::optional<QPixmap> pictureNamed(const PaneResources& resources, const std::string& name) {
  const std::filesystem::path path = resources.bundle().pathForResource(name, "png");
  if (path.empty()) return std::nullopt;
  QPixmap picture;
  if (!picture.load(QString::fromStdString(path.string()), "PNG")) return std::nullopt;
  return picture;
}

}  // namespace prefpane::emojipictures
