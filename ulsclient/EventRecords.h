#pragma once
// The line handler of the client's input: control lines change the client's state or end
// it; event lines become event records (the line's JSON object with the time, the client
// id and the hashed user added) queued for the events file.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ulsclient/ClientParts.h"

namespace uls {

// What the reader does after a line.
enum LineResult : int {
  kGoOn = 0,
  kEndOfInput = 1,
  kSwitchOff = 2,
};

// Over the client's pieces; a campaign request goes to the host of its settings.
int ProcessLine(const std::string& line, const ClientParts& client);

// Sets "timestamp" (the registry's time), "client" (its client id) and "user" (the state's
// hashed user) and turns a non-string "extra" into the string of its compact JSON text;
// answers a copy.
nlohmann::json AddInternalStuff(nlohmann::json& event, Registry& registry, const ClientState& state);

// One of the client's own records, enriched.
nlohmann::json makeClientEvent(Registry& registry, const ClientState& state, const std::string& category,
                               const std::string& name);

// The pieces of an event line: cut behind every "}" that is directly followed by "{".
std::vector<std::string_view> splitEventLine(std::string_view line);

// Deepest nesting of arrays and objects an event piece may hold.
inline constexpr int kMaxEventDepth = 200;

}  // namespace uls
