#pragma once
// The attributes a run of styled text carries: font, colour, kerning (extra letter
// spacing in points), link target, paragraph alignment and underline. An attribute
// that is not set leaves the run's own value alone when attributes are merged.

#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QString>
#include <optional>

namespace corv::ui {

struct TextAttributes {
  std::optional<QFont> font;
  std::optional<QColor> foregroundColor;
  std::optional<double> kerning;
  std::optional<QString> link;
  std::optional<Qt::Alignment> alignment;
  std::optional<bool> underline;

  // Every attribute set in `other` replaces ours.
  void addAttributes(const TextAttributes& other);
  bool empty() const;
  bool operator==(const TextAttributes& other) const = default;
};

}  // namespace corv::ui

Q_DECLARE_METATYPE(corv::ui::TextAttributes)
