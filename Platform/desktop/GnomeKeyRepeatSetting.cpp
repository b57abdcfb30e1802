#include "Platform/desktop/GnomeKeyRepeatSetting.h"

#include "Platform/desktop/GSettingsSchemas.h"

namespace {
constexpr const char* kSchema = "org.gnome.desktop.peripherals.keyboard";
constexpr const char* kDelayKey = "delay";
constexpr const char* kIntervalKey = "repeat-interval";
}  // namespace

std::unique_ptr<GnomeKeyRepeatSetting> GnomeKeyRepeatSetting::create(runloop::RunLoop& loop,
                                                                     std::function<void()> changed) {
  if (!gsettingsSchemaHasKey(kSchema, kDelayKey) || !gsettingsSchemaHasKey(kSchema, kIntervalKey)) return nullptr;
  return std::make_unique<GnomeKeyRepeatSetting>(loop, std::move(changed));
}

GnomeKeyRepeatSetting::GnomeKeyRepeatSetting(runloop::RunLoop& loop, std::function<void()> changed)
    : settings_(loop, kSchema, {kDelayKey, kIntervalKey}, [changed = std::move(changed)](const std::string&) {
        if (changed) changed();
      }) {}

std::chrono::milliseconds GnomeKeyRepeatSetting::delay() const {
  return std::chrono::milliseconds(settings_.unsignedNumber(kDelayKey));
}

std::chrono::milliseconds GnomeKeyRepeatSetting::interval() const {
  return std::chrono::milliseconds(settings_.unsignedNumber(kIntervalKey));
}
