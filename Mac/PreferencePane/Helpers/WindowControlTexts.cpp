/*
 * Answers a control's text lookup from the window's own table and falls back to the controls'
 * tables when that has no entry.
 */
#include "Mac/PreferencePane/Helpers/WindowControlTexts.h"

#include <stdexcept>

namespace prefpane {

WindowControlTexts::WindowControlTexts(const PaneResources& window, std::shared_ptr<const corv::ui::UIStrings> controls)
    : window_(window.bundle().resourcesPath, window.key(), window.brandDomains(), window.locale()),
      controls_(std::move(controls)) {
  // Tests the member, since the parameter has already been moved from.
  if (!controls_) throw std::invalid_argument("the window's controls' texts need the controls' tables");
}

std::optional<QString> WindowControlTexts::XlocalizedStringForKey(const QString& key, const QString& table) const {
  // The table name is not used here; it matters only to the fallback.
  if (auto own = window_.tableStringForKey(key.toStdString())) return QString::fromStdString(*own);
  return controls_->XlocalizedStringForKey(key, table);
}

}  // namespace prefpane
