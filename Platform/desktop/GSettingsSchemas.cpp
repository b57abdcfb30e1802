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
