#pragma once
// What the analytics host's reply to a delivered request changes: the six tunables, each
// from its member as a text, then the jitter of the upload thresholds.

#include <string>

#include <nlohmann/json.hpp>

#include "ulsclient/ClientParts.h"

namespace uls {

// Applies the reply's tunables to the client's registry and tunables (the jitter drawing
// from its seams' random numbers) and answers the parsed reply; on a reply that is no JSON or
// whose tunable member is no text, writes "exception processing returned json" and the
// reply to the debug stream, keeps the resets made so far and answers null.
nlohmann::json applyServerReply(const std::string& body, const ClientParts& client);

}  // namespace uls
