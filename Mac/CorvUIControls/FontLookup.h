#pragma once
// Fonts by the names the sheets give ("CorvText-Bold": family, then style) at a size in
// points (one point is one device-independent pixel).

#include <QFont>
#include <QString>
#include <optional>

namespace corv::ui {

// The installed font of that name and size; nullopt when no such family is installed.
std::optional<QFont> fontWithName(const QString& name, double size);
// The named font, or the application's default font at that size when it is missing.
QFont fontWithNameOrDefault(const std::optional<QString>& name, double size);

}  // namespace corv::ui
