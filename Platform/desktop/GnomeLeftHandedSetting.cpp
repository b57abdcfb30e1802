// GNOME's "left-handed" mouse setting, read and followed through GSettings.

#include "Platform/desktop/FollowedGSettings.h"
#include "Platform/desktop/GSettingsSchemas.h"
#include "Platform/desktop/LeftHandedSetting.h"

namespace {
constexpr const char* kSchema = "org.gnome.desktop.peripherals.mouse";
constexpr const char* kKey = "left-handed";

class GnomeLeftHandedSetting final : public LeftHandedSetting {
 public:
  explicit GnomeLeftHandedSetting(runloop::RunLoop& loop)
      : settings_(loop, kSchema, {kKey}, [this](const std::string&) { tellObservers(); }) {}

  bool leftHanded() override { return settings_.boolean(kKey); }

 private:
  FollowedGSettings settings_;
};
}  // namespace

std::unique_ptr<LeftHandedSetting> LeftHandedSetting::createGnome(runloop::RunLoop& loop) {
  if (!gsettingsSchemaHasKey(kSchema, kKey)) return nullptr;
  return std::make_unique<GnomeLeftHandedSetting>(loop);
}
