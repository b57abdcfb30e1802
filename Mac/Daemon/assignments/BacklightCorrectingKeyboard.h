#pragma once
// A keyboard whose stored backlight keys are brought in line when the settings store
// merges them again: a list shared by both keys becomes each key's own list, and a
// backlight task that stands on the other key goes back to its own key.

#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {

struct BacklightLists {
  const char* shared;  // the list both keys named in earlier releases
  const char* down;
  const char* up;
};

class BacklightCorrectingKeyboard : public QBPerDeviceImplementation {
 public:
  BacklightCorrectingKeyboard(QBDravikDevice& device, const PerDeviceClassRow& row, const BacklightLists& lists);

  // In this order, each when its test holds: the down key's list, the up key's list, the
  // down key's task, the up key's task. Empty when nothing matches.
  std::optional<plist::Array> changedDeviceSettings(const plist::Dictionary& existing) override;

 private:
  const BacklightLists& lists_;
};

PerDeviceMaker backlightCorrectingKeyboardMaker(const BacklightLists& lists);

}  // namespace assignments
