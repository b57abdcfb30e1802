/*
 * Carries values between a settings dictionary and a mouse page's controls, with a fallback for a
 * missing key and no effect for a null control.
 */
#include "Mac/PreferencePane/MousePages/MousePage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Mac/CorvUIControls/CorvaneCheckboxView.h"

namespace prefpane::mousepages {

std::int64_t settingInteger(const plist::Dictionary& settings, const char* key) {
  const plist::Value* value = settings.get(key);
  if (!value) return 0;
  if (auto b = value->asBool(); value->isBool() && b) return *b ? 1 : 0;
  if (auto i = value->asInt64()) return *i;
  // A real out of the integers' range is cut to it (a cast of it would be undefined).
  if (auto r = value->asReal(); r && std::isfinite(*r)) {
    // Slightly below 2^63 (about 9.223e18), so a real that passes both tests fits the cast;
    // 9.21e18 already gives the maximum.
    constexpr double kLimit = 9.2e18;
    if (*r >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (*r <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(*r);
  }
  // NaN and the infinities end here too, as 0, not at the limits.
  return 0;
}

// A real is truncated first, so 0.5 reads as false.
bool settingFlag(const plist::Dictionary& settings, const char* key) { return settingInteger(settings, key) != 0; }

void setCheckbox(QAbstractButton* box, bool on) {
  if (!box) return;
  if (auto* corvane = qobject_cast<CorvaneCheckboxView*>(box))
    corvane->setState(on ? CorvaneCheckboxView::On : CorvaneCheckboxView::Off);
  else box->setChecked(on);
}

bool checkboxOn(const QAbstractButton* box) {
  if (!box) return false;
  // Any state but Off counts as on.
  if (const auto* corvane = qobject_cast<const CorvaneCheckboxView*>(box)) return corvane->state() != CorvaneCheckboxView::Off;
  return box->isChecked();
}

void setSlider(QSlider* slider, std::int64_t value) {
  // Clamping in 64 bits comes before the narrowing: on a 0 to 100 slider 4294967301 gives 100,
  // where casting first would give 5.
  if (slider) slider->setValue(static_cast<int>(std::clamp<std::int64_t>(value, slider->minimum(), slider->maximum())));
}

}  // namespace prefpane::mousepages
