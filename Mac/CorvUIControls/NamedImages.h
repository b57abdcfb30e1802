#pragma once
// Images the library carries as resources, by name (PNG, with a double-resolution
// variant "<name>@2x").

#include <QPixmap>
#include <QString>
#include <optional>

namespace corv::ui {

// The image of that name, at the screen's resolution where a 2x variant exists;
// nullopt when there is none.
std::optional<QPixmap> imageNamed(const QString& name);

}  // namespace corv::ui
