#include "ulsclient/Client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <pwd.h>
#include <syslog.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <thread>

#include "ulsclient/Background.h"
#include "ulsclient/ClientState.h"
#include "ulsclient/Debug.h"
#include "ulsclient/EventQueue.h"
#include "ulsclient/EventRecords.h"
#include "ulsclient/MD5.h"
#include "ulsclient/Registry.h"
#include "ulsclient/Seams.h"
#include "ulsclient/SystemData.h"
#include "ulsclient/Tunables.h"

namespace uls {
namespace {

constexpr std::chrono::seconds kInputWait{20};

std::string userName() {
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
  const char* user = std::getenv("USER");
  return user ? user : "";
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string clientIdOrEmpty(Registry& registry) {
  try {
    return registry.clientid();
  } catch (const std::exception&) {
    return {};
  }
}

double millisecondsSince(const Seams& seams, WallClock::time_point start) {
  return std::chrono::duration<double, std::milli>(seams.now() - start).count();
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.empty() || arg[0] != '-') {
      line.inputFile = arg;
      continue;
    }
    std::string name = arg.size() > 2 ? arg.substr(2) : std::string();
    bool hasValue = i + 1 < args.size();
    if (name == "debugout") {
      if (hasValue) line.debugOut = args[++i];
    } else if (name == "set") {
      if (!hasValue) continue;
      std::string value = upper(args[++i]);
      if (value == "IDLESHUTDOWN") line.idleShutdown = true;
      else if (value == "NOIDLESHUTDOWN") line.idleShutdown = false;
    } else if (name == "noupload") {
      line.noUpload = true;
    } else if (name == "version") {
      line.version = true;
      break;
    } else if (name == "header") {
      line.header = true;
      break;
    }
  }
  return line;
}

ReadEnd readLines(LineReader& in, bool wait, const ClientParts& client) {
  const Seams& seams = client.seams;
  int idle = 0;
  for (;;) {
    WallClock::time_point passStart = seams.now();
    if (wait && !in.holdsLine()) {
      client.debug.line("call select");
      InputWait result = seams.waitForInput(in.fd(), kInputWait);
      client.debug.format("select returns %ul",
                          result == InputWait::Readable || result == InputWait::Error ? 1u : 0u);
      if (result == InputWait::Error) {
        client.debug.line("select input error/eof");
        idle = 0;
      } else if (result == InputWait::Timeout) {
        ++idle;
      } else {
        idle = 0;
      }
      client.debug.format("timeout count %d", idle);
      if (result == InputWait::Timeout) {
        std::uint64_t limit = client.tunables.timeoutShutdownSeconds;
        if (client.state.idleShutdown && limit >= 20 && static_cast<std::uint64_t>(idle) > limit / 20)
          return ReadEnd{0, true};
      }
      // An input that reports an error or hang-up is read all the same: the read finds
      // its last lines or its end, instead of the wait reporting it again for ever.
      if (result == InputWait::Timeout || result == InputWait::Failed) continue;
    }
    client.debug.line("getline now");
    std::string line;
    LineReader::Read read = in.next(line);
    WallClock::time_point lineRead = seams.now();
    // Only the size: the lines carry what the user did, which the debug log keeps out.
    client.debug.format("got a line (%zu)", line.size());
    if (read != LineReader::Read::Failed) {
      int answer = kGoOn;
      try {
        answer = ProcessLine(line, client);
      } catch (const std::exception& e) {
        // The registry could not be reached: the line is lost, the client goes on.
        client.debug.format("line dropped: %s", e.what());
      }
      if (answer != kGoOn) return ReadEnd{answer, false};
    }
    if (read == LineReader::Read::Failed) {
      client.debug.line("input pipe failure");
      return ReadEnd{1, false};
    }
    if (read == LineReader::Read::LastLine) {
      client.debug.line("input pipe eof");
      return ReadEnd{1, false};
    }
    double passTime = millisecondsSince(seams, passStart);
    if (passTime > 5 && client.debug.isOpen())
      client.debug.raw("line time: " + std::to_string(passTime) +
                       " processing: " + std::to_string(millisecondsSince(seams, lineRead)));
  }
}

int runClient(const std::vector<std::string>& args, std::ostream& out, const ClientParts& client) {
  ClientState& state = client.state;
  Registry& registry = client.registry;
  state.userName = userName();
  state.hashedUser = md5short(state.userName);
  client.seams.collectSystemData(client);
  std::string startupFailure;
  try {
    state.eventsFilePath = GetHomeDir() + "ulsevents.json";
    registry.clientid();
    registry.uploadid();
    registry.getLastUpload();
  } catch (const std::exception& e) {
    startupFailure = e.what();
    syslog(LOG_ERR, "%s", startupFailure.c_str());
  }

  CommandLine line = parseCommandLine(args);
  if (line.debugOut) {
    syslog(LOG_INFO, "debug out file: '%s'", line.debugOut->c_str());
    if (!client.debug.open(*line.debugOut)) syslog(LOG_WARNING, "failure creating debug out stream");
  }
  if (line.idleShutdown) state.idleShutdown = *line.idleShutdown;
  state.noUpload = line.noUpload;
  if (line.version) {
    out << "schema: " << kSchema << "\n"
        << "curl version: " << curl_version() << "\n"
        << "build: " << kBuildNumber << "\n"
        << "clientId: " << clientIdOrEmpty(registry) << "\n";
    out.flush();
    return 0;
  }
  if (line.header) {
    nlohmann::json system = nlohmann::json::object();
    OSData::GetOSData(system, client.seams);
    out << system.dump(4) << "\n";
    out.flush();
    return 0;
  }

  int inputFd = 0;
  bool ownInput = false;
  if (line.inputFile) {
    inputFd = ::open(line.inputFile->c_str(), O_RDONLY | O_CLOEXEC);
    ownInput = inputFd >= 0;
  }
  client.debug.format("schema: %s", kSchema);
  client.debug.format("curl version: %s", curl_version());
  client.debug.format("build: %d", kBuildNumber);
  client.debug.format("clientId: %s", clientIdOrEmpty(registry).c_str());
  if (!startupFailure.empty()) client.debug.format("registry at start-up: %s", startupFailure.c_str());

  try {
    registry.LoadRegistryParameters();
  } catch (const std::exception& e) {
    client.debug.format("registry tunables not loaded: %s", e.what());
    client.tunables.setDefaults();
  }
  state.setForegroundThread(std::this_thread::get_id());
  std::uint32_t seed = freshSeed();
  client.seams.seed(seed);
  client.debug.format("seed %u", seed);
  client.debug.format("random: %d", static_cast<int>(client.seams.random() % 10000));
  client.tunables.applyJitter(client.seams.random);

  state.backgroundRun = true;
  Background background(client);
  std::thread backgroundThread([&background] { background.bgthread(); });

  LineReader reader(inputFd);
  ReadEnd end = readLines(reader, !line.inputFile, client);
  if (ownInput) ::close(inputFd);

  client.debug.line("EXITTING READER");
  state.backgroundRun = false;
  client.queue.finishBackground(end.idleShutdown ? 0 : end.level);
  backgroundThread.join();
  client.debug.line("EXITTING CLIENT");
  client.debug.close();
  return end.idleShutdown ? 1 : 0;
}

}  // namespace uls
