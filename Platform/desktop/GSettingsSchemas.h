#pragma once
// Whether the machine's GSettings schemas hold a key: a desktop's setting is read only
// where its schema is installed (GSettings aborts on an unknown schema).

#include <string>

bool gsettingsSchemaHasKey(const std::string& schema, const std::string& key);
