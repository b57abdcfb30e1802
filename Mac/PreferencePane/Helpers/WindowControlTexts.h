#pragma once
// The texts the window hands its controls (UIStrings::attach): a key of any table is looked
// up in the window's own strings table first (the user's language, else English: the table
// the window's own texts come from, so that a control names a thing as the window around it
// does), then in the controls' tables. Brand, locale and colours are the controls' tables'.
// Reads a copy of the window's resources of its own: the controls may keep it after the
// window's resources have gone. Main thread.

#include <memory>
#include <optional>

#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"

namespace prefpane {

class WindowControlTexts final : public corv::ui::UIStrings {
 public:
  // `window`: the window's resources (read from the same folder, with the same key, domains
  // and locale); `controls`: the controls' tables, never null.
  WindowControlTexts(const PaneResources& window, std::shared_ptr<const corv::ui::UIStrings> controls);

  std::optional<QString> XlocalizedStringForKey(const QString& key, const QString& table) const override;
  QString brandedString(const QString& text) const override { return controls_->brandedString(text); }
  QString brandName(bool japan) const override { return controls_->brandName(japan); }
  QString localeIdentifier() const override { return controls_->localeIdentifier(); }
  std::optional<QString> hex(const QColor& colour) const override { return controls_->hex(colour); }

 private:
  const PaneResources window_;
  const std::shared_ptr<const corv::ui::UIStrings> controls_;
};

}  // namespace prefpane
