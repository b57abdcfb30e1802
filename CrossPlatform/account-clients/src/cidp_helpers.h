#pragma once
// Helpers of the identity client: query values, optional members, JSON from a text or a
// file, cache files, e-mail and password checks and names built from configuration values.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace corv::sso {

// Removes every double-quote character, in place.
void stringEraseQuotes(std::string& text);

// The member `key` of an object when it is a text; empty otherwise.
std::string optional_string(const nlohmann::json& value, const std::string& key);

// Mode 's': `text` is JSON. Mode 'p': `text` is the path of a ".txt" (read whole) or ".json"
// file; any other extension, or a file that cannot be opened, gives null. Any other mode
// gives null. Parse errors are raised.
nlohmann::json json_parser(const std::string& text, char mode);

// Replaces the file at `path` with `content`, readable by its owner only. Failures are
// reported on the standard error stream, never to the caller.
void write_cache(const std::string& path, const std::string& content);

bool checkEmail(std::string address);
bool checkPassword(std::string password);

// "value/value/.../<time or *>" URL-encoded; "*" for each key the configuration lacks.
std::string config_to_name(nlohmann::json configuration, const std::vector<std::string>& keys, bool add_time);

nlohmann::json get_host_info();

}  // namespace corv::sso
