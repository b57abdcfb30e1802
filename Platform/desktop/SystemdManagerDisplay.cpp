#include "Platform/desktop/SystemdManagerDisplay.h"

#include <sdbus-c++/sdbus-c++.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "Platform/ipc/NameOwner.h"
#include "Platform/ipc/SenderCheck.h"
#include "Platform/log/PlatformLog.h"

namespace desktop {

namespace {
constexpr const char* kTag = "session display";
constexpr const char* kService = "org.freedesktop.systemd1";
constexpr const char* kPath = "/org/freedesktop/systemd1";
constexpr const char* kInterface = "org.freedesktop.systemd1.Manager";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kProperty = "Environment";
constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr const char* kOwnerChangedRule =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.freedesktop.systemd1'";
constexpr const char* kChangedRule =
    "type='signal',path='/org/freedesktop/systemd1',interface='org.freedesktop.DBus.Properties',"
    "member='PropertiesChanged',arg0='org.freedesktop.systemd1.Manager'";
constexpr auto kCallTimeout = std::chrono::seconds(25);
}  // namespace

SystemdManagerDisplay::SystemdManagerDisplay(sdbus::IConnection& connection, std::function<void()> afterCall,
                                             Announced announced)
    : connection_(connection),
      afterCall_(std::move(afterCall)),
      announced_(std::move(announced)),
      busProxy_(sdbus::createProxy(connection, kBusName, kBusPath)),
      ownerCheck_(std::make_unique<ipc::BusSenderCheck>(connection, afterCall_)) {
  ownerMatch_ = connection_.addMatch(kOwnerChangedRule, [this](sdbus::Message&) { ownerChanged(); });
  changeMatch_ = connection_.addMatch(kChangedRule, [this](sdbus::Message& message) { propertiesChanged(message); });
  lookUpOwner();
}

SystemdManagerDisplay::~SystemdManagerDisplay() { *alive_ = false; }

std::string SystemdManagerDisplay::displayIn(const std::vector<std::string>& environment) {
  constexpr std::string_view kName = "DISPLAY=";
  for (const std::string& entry : environment)
    if (entry.compare(0, kName.size(), kName) == 0) return entry.substr(kName.size());
  return {};
}

void SystemdManagerDisplay::readNow() {
  if (ownerState_ == OwnerState::kTrusted) return read(Reading::kAsked);
  if (ownerState_ == OwnerState::kLookingUp) readWanted_ = true;
}

// The name's owner, then its user. The manager is not started on demand: without an owner
// there is none to ask until the name is taken.
void SystemdManagerDisplay::lookUpOwner() {
  ownerState_ = OwnerState::kLookingUp;
  const std::uint64_t lookUp = ++lookUp_;
  std::weak_ptr<bool> alive = alive_;
  const auto current = [this, alive, lookUp] { return alive.lock() && lookUp == lookUp_; };
  try {
    ipc::lookUpOwnerOfName(
        *busProxy_, *ownerCheck_, kService, kCallTimeout,
        [this, current](const sdbus::Error* error, const std::string& owner, std::optional<uid_t> uid) {
          if (!current()) return;
          if (!error && uid) return ownerFound(owner, *uid);
          ownerState_ = OwnerState::kNone;
          readWanted_ = false;
          if (error && !toldNoManager_) {
            toldNoManager_ = true;
            platform_log::write(platform_log::Level::Info, kTag,
                                "no systemd user manager on the session bus: no display it names is followed (%s)",
                                error->what());
          }
        });
  } catch (const sdbus::Error&) {
    ownerState_ = OwnerState::kNone;
    return;
  }
  if (afterCall_) afterCall_();
}

void SystemdManagerDisplay::ownerFound(const std::string& owner, uid_t uid) {
  const bool wanted = readWanted_;
  readWanted_ = false;
  if (uid != ::geteuid()) {
    ownerState_ = OwnerState::kRefused;
    platform_log::write(platform_log::Level::Warning, kTag,
                        "the owner %s of %s runs as user %u, not as this user: the display it names is not followed",
                        owner.c_str(), kService, static_cast<unsigned>(uid));
    return;
  }
  ownerState_ = OwnerState::kTrusted;
  owner_ = owner;
  proxy_ = sdbus::createProxy(connection_, owner, kPath);
  // What the manager names now is where the session is, not a change: it is announced only
  // when asked for.
  read(wanted ? Reading::kAsked : Reading::kBaseline);
}

// The name went to another connection, or to none: the next owner is looked up, and what
// it names is taken anew.
void SystemdManagerDisplay::ownerChanged() {
  owner_.clear();
  proxy_.reset();
  last_.reset();
  lookUpOwner();
}

void SystemdManagerDisplay::read(Reading reading) {
  std::weak_ptr<bool> alive = alive_;
  const std::string owner = owner_;
  const auto current = [this, alive, owner] { return alive.lock() && owner == owner_; };
  try {
    proxy_->callMethodAsync("Get")
        .onInterface(kProperties)
        .withTimeout(kCallTimeout)
        .withArguments(std::string(kInterface), std::string(kProperty))
        .uponReplyInvoke([this, current, reading](const sdbus::Error* error, sdbus::Variant value) {
          if (!current() || error) return;
          if (!value.containsValueOfType<std::vector<std::string>>()) return;
          taken(displayIn(value.get<std::vector<std::string>>()), reading);
        });
  } catch (const sdbus::Error&) {
    return;
  }
  if (afterCall_) afterCall_();
}

void SystemdManagerDisplay::taken(const std::string& display, Reading reading) {
  const bool changed = !last_ || *last_ != display;
  last_ = display;
  if (display.empty() || !announced_) return;
  if (reading == Reading::kAsked || (reading == Reading::kChange && changed)) announced_(display);
}

void SystemdManagerDisplay::propertiesChanged(sdbus::Message& message) {
  if (ownerState_ != OwnerState::kTrusted || owner_ != message.getSender()) return;
  std::string interface;
  std::map<std::string, sdbus::Variant> changed;
  std::vector<std::string> invalidated;
  try {
    message >> interface >> changed >> invalidated;
  } catch (const sdbus::Error&) {
    return;
  }
  if (interface != kInterface) return;
  const auto value = changed.find(kProperty);
  if (value != changed.end() && value->second.containsValueOfType<std::vector<std::string>>()) {
    taken(displayIn(value->second.get<std::vector<std::string>>()), Reading::kChange);
  } else if (std::find(invalidated.begin(), invalidated.end(), kProperty) != invalidated.end()) {
    read(Reading::kChange);
  }
}

}  // namespace desktop
