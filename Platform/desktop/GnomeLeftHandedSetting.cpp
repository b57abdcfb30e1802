// GNOME's "left-handed" mouse setting, read and followed through GSettings.

#include <gio/gio.h>

#include "Platform/desktop/GSettingsSchemas.h"
#include "Platform/desktop/GlibContextPump.h"
#include "Platform/desktop/LeftHandedSetting.h"

namespace {
constexpr const char* kSchema = "org.gnome.desktop.peripherals.mouse";
constexpr const char* kKey = "left-handed";

class GnomeLeftHandedSetting final : public LeftHandedSetting {
 public:
  GnomeLeftHandedSetting() {
    GlibContextPump::Scope scope(pump_);
    settings_ = g_settings_new(kSchema);
    g_signal_connect(settings_, "changed::left-handed", G_CALLBACK(+[](GSettings*, gchar*, gpointer self) {
                       static_cast<GnomeLeftHandedSetting*>(self)->tell();
                     }),
                     this);
    // Reading the key once makes the backend watch it.
    g_settings_get_boolean(settings_, kKey);
    pump_.pump();
  }
  ~GnomeLeftHandedSetting() override {
    g_signal_handlers_disconnect_by_data(settings_, this);
    g_object_unref(settings_);
  }

  bool leftHanded() override { return g_settings_get_boolean(settings_, kKey); }

 private:
  void tell() { tellObservers(); }

  GlibContextPump pump_;
  GSettings* settings_ = nullptr;
};
}  // namespace

std::unique_ptr<LeftHandedSetting> LeftHandedSetting::createGnome() {
  if (!gsettingsSchemaHasKey(kSchema, kKey)) return nullptr;
  return std::make_unique<GnomeLeftHandedSetting>();
}
