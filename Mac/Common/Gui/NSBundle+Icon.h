#pragma once
// An application's icon from its desktop entry: an absolute file, else a name looked up
// in the icon theme.

#include <QImage>

#include <optional>

#include "Mac/Common/OtherAdditions/ApplicationBundle.h"

namespace CorvaneAdditions {

// The icon drawn whole into a new transparent square of size x size; cached per bundle
// identifier for the life of the process, so the first size drawn is the one returned
// afterwards. nullopt when the bundle has no identifier or no icon. Icons are drawn
// through pixmaps: call on the thread of the QGuiApplication.
std::optional<QImage> bundleIconWithSize(const corv::ApplicationBundle& bundle, float size);
std::optional<QImage> bundleIcon(const corv::ApplicationBundle& bundle);

}  // namespace CorvaneAdditions
