#include "Platform/desktop/FollowedGSettings.h"

#include <gio/gio.h>

#include <algorithm>

FollowedGSettings::FollowedGSettings(runloop::RunLoop& loop, const std::string& schema, std::vector<std::string> keys,
                                     std::function<void(const std::string& key)> changed)
    : pump_(loop), keys_(std::move(keys)), changed_(std::move(changed)) {
  GlibContextPump::Scope scope(pump_);
  settings_ = g_settings_new(schema.c_str());
  g_signal_connect(settings_, "changed", G_CALLBACK(+[](GSettings*, gchar* key, gpointer self) {
                     static_cast<FollowedGSettings*>(self)->keyChanged(key);
                   }),
                   this);
  for (const std::string& key : keys_) g_variant_unref(g_settings_get_value(settings_, key.c_str()));
  pump_.pump();
}

FollowedGSettings::~FollowedGSettings() {
  g_signal_handlers_disconnect_by_data(settings_, this);
  g_object_unref(settings_);
}

bool FollowedGSettings::boolean(const std::string& key) const { return g_settings_get_boolean(settings_, key.c_str()); }

unsigned FollowedGSettings::unsignedNumber(const std::string& key) const {
  return g_settings_get_uint(settings_, key.c_str());
}

void FollowedGSettings::keyChanged(const char* key) {
  if (!key || std::find(keys_.begin(), keys_.end(), key) == keys_.end()) return;
  if (changed_) changed_(key);
}
