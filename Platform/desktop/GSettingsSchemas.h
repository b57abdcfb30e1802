#pragma once
// Whether the machine's GSettings schemas hold a key: a desktop's setting is read only
// where its schema is installed (GSettings aborts on an unknown schema).

#include <optional>
#include <string>
#include <vector>

bool gsettingsSchemaHasKey(const std::string& schema, const std::string& key);
// A list-of-texts key's value; nullopt where the schema or the key is not installed.
std::optional<std::vector<std::string>> gsettingsStrings(const std::string& schema, const std::string& key);
