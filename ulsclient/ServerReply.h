#pragma once
// What the analytics host's reply to a delivered request changes: the six tunables, each
// from its member as a text, then the jitter of the upload thresholds.

#include <string>

#include <nlohmann/json.hpp>

namespace uls {

// Applies the reply's tunables and answers the parsed reply; on a reply that is no JSON or
// whose tunable member is no text, writes "exception processing returned json" and the
// reply to the debug stream, keeps the resets made so far and answers null.
nlohmann::json applyServerReply(const std::string& body);

}  // namespace uls
