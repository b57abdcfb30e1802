#include "Platform/desktop/KWinForegroundSource.h"

#include <fcntl.h>
#include <sdbus-c++/sdbus-c++.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "Platform/ipc/SenderCheck.h"

namespace desktop {
namespace {

constexpr const char* kKWinName = "org.kde.KWin";
constexpr const char* kScriptingPath = "/Scripting";
constexpr const char* kScriptingInterface = "org.kde.kwin.Scripting";
constexpr const char* kScriptInterface = "org.kde.kwin.Script";
constexpr std::chrono::seconds kCallTimeout{10};

// Writes `text` to `file` (0600, through a temporary file in the same folder).
bool writePrivateFile(const std::filesystem::path& file, const std::string& text) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  const std::string temporary = file.string() + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  if (!written || std::rename(temporary.c_str(), file.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

// The script's process id, passed as text (a script's numbers reach the bus as whatever
// type the script engine picks); 0 for anything but a plain decimal that fits.
std::uint32_t processId(const std::string& text) {
  if (text.empty() || text.size() > 10) return 0;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + std::uint64_t(c - '0');
  }
  return value <= 0x7fffffff ? std::uint32_t(value) : 0;
}

}  // namespace

std::string KWinForegroundSource::script(const std::string& busName) {
  return std::string("// The Corvane agent's profiles follow the active window: tell it each one.\n"
                     "function tell(client) {\n"
                     "    if (!client)\n"
                     "        return;\n"
                     "    callDBus(\"") +
         busName + "\", \"" + kObjectPath + "\", \"" + kInterface +
         "\", \"Activated\",\n"
         "             String(client.resourceClass || \"\"), String(client.desktopFileName || \"\"),\n"
         "             String(client.pid > 0 ? client.pid : 0));\n"
         "}\n"
         "workspace.clientActivated.connect(tell);\n"
         "tell(workspace.activeClient);\n";
}

KWinForegroundSource::KWinForegroundSource(sdbus::IConnection& connection, std::unique_ptr<ipc::SenderCheck> check,
                                           Options options, ApplicationIdentity& identity)
    : BusForegroundSource(connection, std::move(check), std::move(options.afterCall), std::move(options.log), identity),
      busName_(std::move(options.busName)),
      scriptFolder_(std::move(options.scriptFolder)) {}

KWinForegroundSource::~KWinForegroundSource() { stop(); }

bool KWinForegroundSource::start(runloop::RunLoop&, std::function<void()> switched) {
  stop();
  if (!scriptFolder_.is_absolute()) {
    tell("the KWin script has no folder to be written to (no home folder)");
    return false;
  }
  const std::filesystem::path file = scriptFolder_ / "kwin-active-window.js";
  // The bus name is the agent's own; it goes into the script only if it is a plain name.
  for (char c : busName_)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') {
      tell("the agent's bus name cannot go into a KWin script: " + busName_);
      return false;
    }
  if (!writePrivateFile(file, script(busName_))) {
    tell("the KWin script cannot be written to " + file.string());
    return false;
  }
  begin(std::move(switched));
  std::weak_ptr<bool> alive = round();
  try {
    object_ = sdbus::createObject(connection_, kObjectPath);
    object_->registerMethod("Activated")
        .onInterface(kInterface)
        .implementedAs([this, alive](sdbus::Result<>&& result, std::string resourceClass, std::string desktopFileName,
                                     std::string pid) {
          result.returnResults();
          if (alive.expired()) return;
          const sdbus::Message* message = object_->getCurrentlyProcessedMessage();
          if (message) take(message->getSender(), std::move(resourceClass), std::move(desktopFileName), processId(pid));
        });
    object_->finishRegistration();
    bus_ = sdbus::createProxy(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    scripting_ = sdbus::createProxy(connection_, kKWinName, kScriptingPath);
    // A copy left by an earlier run of the agent goes first, so windows are told once.
    scripting_->callMethodAsync("unloadScript")
        .onInterface(kScriptingInterface)
        .withTimeout(kCallTimeout)
        .withArguments(std::string(kPluginName))
        .uponReplyInvoke([this, alive, path = file.string()](const sdbus::Error*, bool) {
          if (!alive.expired()) load(path);
        });
  } catch (const sdbus::Error& e) {
    tell("KWin's active window cannot be followed: " + e.getMessage());
    stop();
    return false;
  }
  afterCall();
  return true;
}

void KWinForegroundSource::load(const std::string& path) {
  std::weak_ptr<bool> alive = round();
  scripting_->callMethodAsync("loadScript")
      .onInterface(kScriptingInterface)
      .withTimeout(kCallTimeout)
      .withArguments(path, std::string(kPluginName))
      .uponReplyInvoke([this, alive](const sdbus::Error* error, std::int32_t id) {
        if (alive.expired()) return;
        if (error || id < 0) {
          tell("KWin did not load the active window script" + (error ? ": " + error->getMessage() : std::string()));
          return;
        }
        script_ = sdbus::createProxy(connection_, kKWinName, "/" + std::to_string(id));
        script_->callMethodAsync("run").onInterface(kScriptInterface).withTimeout(kCallTimeout).uponReplyInvoke(
            [this, alive](const sdbus::Error* error) {
              if (!alive.expired() && error) tell("KWin did not run the active window script: " + error->getMessage());
            });
        afterCall();
      });
  afterCall();
}

void KWinForegroundSource::take(const std::string& sender, std::string resourceClass, std::string desktopFileName,
                                std::uint32_t pid) {
  std::weak_ptr<bool> alive = round();
  // The caller must be KWin itself (the current owner of its name), and the user's own.
  bus_->callMethodAsync("GetNameOwner")
      .onInterface("org.freedesktop.DBus")
      .withTimeout(kCallTimeout)
      .withArguments(std::string(kKWinName))
      .uponReplyInvoke([=, this](const sdbus::Error* error, const std::string& owner) {
        if (alive.expired()) return;
        if (error || owner != sender) {
          tell("an active window call from " + sender + ", which is not KWin, was ignored");
          return;
        }
        report(sender, desktopFileName, resourceClass, pid);
      });
  afterCall();
}

void KWinForegroundSource::stop() {
  end();
  object_.reset();
  scripting_.reset();
  script_.reset();
  bus_.reset();
}

}  // namespace desktop
