#include "Mac/Common/Gui/NSBundle+Icon.h"

#include <QIcon>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

namespace CorvaneAdditions {

namespace {
constexpr float kDefaultIconSize = 24;
constexpr float kMaxIconSize = 1024;
}  // namespace

std::optional<QImage> bundleIconWithSize(const corv::ApplicationBundle& bundle, float size) {
  static std::mutex mutex;
  static std::map<std::string, QImage> icons;
  if (bundle.identifier.empty()) return std::nullopt;
  std::lock_guard lock(mutex);
  if (auto it = icons.find(bundle.identifier); it != icons.end()) return it->second;

  const auto name = bundle.entry.value("Icon");
  if (!name || name->empty()) return std::nullopt;
  const QString iconName = QString::fromStdString(*name);
  const QIcon icon = name->front() == '/' ? QIcon(iconName) : QIcon::fromTheme(iconName);
  if (icon.isNull() || (icon.availableSizes().isEmpty() && icon.pixmap(16, 16).isNull())) return std::nullopt;

  const int side = static_cast<int>(std::lround(std::clamp(size, 1.0f, kMaxIconSize)));
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    icon.paint(&painter, image.rect());
  }
  icons.emplace(bundle.identifier, image);
  return image;
}

std::optional<QImage> bundleIcon(const corv::ApplicationBundle& bundle) {
  return bundleIconWithSize(bundle, kDefaultIconSize);
}

}  // namespace CorvaneAdditions
