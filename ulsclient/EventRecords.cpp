#include "ulsclient/EventRecords.h"

#include <array>
#include <cstdio>

#include "ulsclient/ClientState.h"
#include "ulsclient/Debug.h"
#include "ulsclient/EventQueue.h"
#include "ulsclient/Registry.h"
#include "ulsclient/Seams.h"

namespace uls {
namespace {

// Whether the JSON text nests arrays and objects deeper than `limit` (strings skipped).
// Deeper values are refused before parsing: writing them back out would recurse as deep.
bool nestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// The piece's text stays out of the log (it is the user's), and so does the part of a
// parser message that quotes it.
void dropPiece(DebugStream& debug, std::string_view piece, std::string message) {
  if (std::size_t quote = message.find("; last read:"); quote != std::string::npos) message.resize(quote);
  debug.format("parse exception (%d)", static_cast<int>(piece.size()));
  debug.format("json parse exception: %s", message.c_str());
}

void handlePiece(std::string_view piece, const ClientParts& client) {
  if (nestsDeeperThan(piece, kMaxEventDepth)) {
    dropPiece(client.debug, piece, "nested too deep");
    return;
  }
  nlohmann::json event;
  try {
    event = nlohmann::json::parse(piece);
  } catch (const nlohmann::json::exception& e) {
    dropPiece(client.debug, piece, e.what());
    return;
  }
  if (event.is_null()) event = nlohmann::json::object();
  if (!event.is_object()) {
    dropPiece(client.debug, piece, "not an object");
    return;
  }
  auto& app = event["app"];  // a null one is added when missing
  client.state.setSavedApp(app.is_string() ? app.get<std::string>() : std::string());
  AddInternalStuff(event, client.registry, client.state);
  if (!client.queue.addDocToQueue(event)) {
    client.debug.line("can't queue ");
  }
}

struct ControlWord {
  std::string_view beginning;
  int (*action)(const std::string& line, const ClientParts& client);
};

int onEof(const std::string&, const ClientParts& client) {
  client.debug.line("got eof");
  return kEndOfInput;
}

int onPause(const std::string&, const ClientParts& client) {
  client.registry.Pause();
  return kGoOn;
}

int onSet(const std::string& line, const ClientParts& client) {
  std::string_view rest = std::string_view(line).substr(5);
  if (rest == "IDLESHUTDOWN") client.state.idleShutdown = true;
  else if (rest == "NOIDLESHUTDOWN") client.state.idleShutdown = false;
  return kGoOn;
}

int onCampaign(const std::string& line, const ClientParts& client) {
  std::string query = line.size() > 10 ? line.substr(10) : std::string();
  std::string answer = client.seams.campaign(client, query).dump();
  client.debug.raw(answer);
  std::fputs((answer + "\n").c_str(), stdout);
  std::fflush(stdout);
  return kGoOn;
}

// -1: not handled here, the line goes on as an event line.
int onUnpause(const std::string&, const ClientParts& client) {
  if (!client.registry.Unpause()) return -1;
  client.queue.flushToFile(1);
  return kGoOn;
}

int onOff(const std::string&, const ClientParts& client) {
  client.debug.line("off collect system data");
  client.seams.collectSystemData(client);
  return kSwitchOff;
}

constexpr std::array<ControlWord, 6> kControlWords{{
    {".EOF", onEof},
    {".PAUSE", onPause},
    {".SET ", onSet},
    {".CAMPAIGN", onCampaign},
    {".UNPAUSE", onUnpause},
    {".OFF", onOff},
}};

}  // namespace

std::vector<std::string_view> splitEventLine(std::string_view line) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    if (line[i] == '}' && line[i + 1] == '{') {
      pieces.push_back(line.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  pieces.push_back(line.substr(start));
  return pieces;
}

int ProcessLine(const std::string& line, const ClientParts& client) {
  if (line.empty()) return kGoOn;
  if (line[0] == '.') {
    for (const ControlWord& word : kControlWords) {
      if (line.compare(0, word.beginning.size(), word.beginning) != 0) continue;
      int answer = word.action(line, client);
      if (answer >= 0) return answer;
      break;
    }
  }
  for (std::string_view piece : splitEventLine(line)) handlePiece(piece, client);
  return kGoOn;
}

nlohmann::json AddInternalStuff(nlohmann::json& event, Registry& registry, const ClientState& state) {
  event["timestamp"] = registry.utctime();
  event["client"] = registry.clientid();
  event["user"] = state.hashedUser;
  auto extra = event.find("extra");
  if (extra == event.end()) event["extra"] = "null";
  else if (!extra->is_string()) *extra = extra->dump();
  return event;
}

nlohmann::json makeClientEvent(Registry& registry, const ClientState& state, const std::string& category,
                               const std::string& name) {
  nlohmann::json event = {
      {"app", "ulsclient"}, {"major", "1"},         {"minor", "3"},
      {"build", std::to_string(kBuildNumber)},      {"evcat", category}, {"evname", name},
  };
  return AddInternalStuff(event, registry, state);
}

}  // namespace uls
