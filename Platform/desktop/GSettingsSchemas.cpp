#include "Platform/desktop/GSettingsSchemas.h"

#include <gio/gio.h>

bool gsettingsSchemaHasKey(const std::string& schemaId, const std::string& key) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return false;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId.c_str(), TRUE);
  if (!schema) return false;
  const bool has = g_settings_schema_has_key(schema, key.c_str());
  g_settings_schema_unref(schema);
  return has;
}

std::optional<std::vector<std::string>> gsettingsStrings(const std::string& schema, const std::string& key) {
  if (!gsettingsSchemaHasKey(schema, key)) return std::nullopt;
  GSettings* settings = g_settings_new(schema.c_str());
  gchar** values = g_settings_get_strv(settings, key.c_str());
  std::vector<std::string> texts;
  for (gchar** value = values; value && *value; ++value) texts.emplace_back(*value);
  g_strfreev(values);
  g_object_unref(settings);
  return texts;
}
