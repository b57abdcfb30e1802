#include "Mac/Common/Gui/NSBundle+Images.h"

#include "Mac/Common/Resources/NSBundle+CorvaneAdditions.h"

namespace CorvaneAdditions2 {

namespace {

std::optional<QImage> decodedImage(const corv::Bundle& bundle, const std::string& name, const corv::Bytes& key,
                                   std::uint32_t runningVersion) {
  auto data = CorvaneAdditions::XdataForFilenameWithExtensionForLocalization(bundle, name, "gnpx", "", key, runningVersion);
  if (!data || data->empty()) return std::nullopt;
  QImage image;
  if (!image.loadFromData(data->data(), static_cast<int>(data->size()))) return std::nullopt;
  return image;
}

}  // namespace

std::optional<corv::Image> XimageNamedRetina(const corv::Bundle& bundle, const std::string& name, bool retina,
                                             const corv::Bytes& key, std::uint32_t runningVersion) {
  corv::Image image;
  std::optional<QImage> bitmap;
  if (retina) bitmap = decodedImage(bundle, name + "@2x", key, runningVersion);
  if (bitmap) {
    image.representations.push_back({*bitmap, QSize(bitmap->width() / 2, bitmap->height() / 2)});
  } else {
    bitmap = decodedImage(bundle, name, key, runningVersion);
    if (!bitmap) return std::nullopt;
    image.representations.push_back({*bitmap, bitmap->size()});
  }
  if (name.find("@2x") != std::string::npos && image.representations.size() == 1) {
    const QImage& pixels = image.representations.front().bitmap;
    image.representations.push_back({pixels, QSize(pixels.width() / 2, pixels.height() / 2)});
  }
  return image;
}

std::optional<corv::Image> XimageNamed(const corv::Bundle& bundle, const std::string& name, const corv::Bytes& key,
                                       std::uint32_t runningVersion) {
  return XimageNamedRetina(bundle, name, false, key, runningVersion);
}

}  // namespace CorvaneAdditions2
