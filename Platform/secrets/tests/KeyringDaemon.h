#pragma once
// A GNOME Keyring daemon of the test's own on a given session bus, its keyrings in a folder
// of the test. Unlocked with a password, it makes the "login" collection and keeps items;
// started without one, it answers on the bus but has no default collection, so every item
// stored there is refused ("Object does not exist at path .../collection/login"), as on a
// desktop whose keyring was never set up. Started without its password over keyrings that
// hold the login collection (as an automatic login, D-Bus activation or a restart after a
// crash leaves it), it has the collection locked, its items' attributes hidden, until
// unlockLogin.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include "Platform/ipc/tests/PrivateBus.h"
#include "testing/Patience.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "testing/TiedChild.h"

namespace secrets::testing {

class KeyringDaemon {
 public:
  static constexpr const char* kProgram = "/usr/bin/gnome-keyring-daemon";
  // kLogin: unlocked with its password (made when missing); kNone: started without it, no
  // login collection there; kLocked: started without it over the login collection kept in
  // `folder`, which stays locked.
  enum class Collection { kLogin, kNone, kLocked };
  static constexpr const char* kLoginCollection = "/org/freedesktop/secrets/collection/login";
  static constexpr const char* kPassword = "test-keyring-password";

  // Empty when the daemon runs on this machine, else why not.
  static std::string unavailableReason() {
    return ::access(kProgram, X_OK) == 0 ? "" : "no gnome-keyring-daemon on this machine";
  }

  KeyringDaemon(std::string busAddress, std::filesystem::path folder, Collection collection)
      : bus_(std::move(busAddress)), folder_(std::move(folder)) {
    if (collection == Collection::kLocked && !std::filesystem::exists(folder_ / "data/keyrings/login.keyring")) return;
    std::filesystem::create_directories(folder_ / "run");
    std::filesystem::create_directories(folder_ / "data");
    std::filesystem::permissions(folder_ / "run", std::filesystem::perms::owner_all);
    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    pid_ = corv::testing::forkTied();
    if (pid_ == 0) {
      ::dup2(input[0], STDIN_FILENO);
      ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_.c_str(), 1);
      ::setenv("HOME", folder_.c_str(), 1);
      ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", (folder_ / "run").c_str(), 1);
      if (collection == Collection::kLogin)
        ::execl(kProgram, kProgram, "--foreground", "--unlock", "--components=secrets", nullptr);
      else
        ::execl(kProgram, kProgram, "--foreground", "--components=secrets", nullptr);
      ::_exit(127);
    }
    ::close(input[0]);
    // The keyring's password on the daemon's standard input; none leaves the login
    // collection unmade.
    if (collection == Collection::kLogin && ::write(input[1], kPassword, 21) != 21) stop();
    ::close(input[1]);
  }
  ~KeyringDaemon() { stop(); }
  KeyringDaemon(const KeyringDaemon&) = delete;
  KeyringDaemon& operator=(const KeyringDaemon&) = delete;

  // Whether the daemon owns the Secret Service's name on the bus (bounded wait: it takes
  // the name a moment after it starts).
  bool waitUntilServing() const {
    if (pid_ <= 0) return false;
    auto connection = sdbus::createSessionBusConnectionWithAddress(bus_);
    auto bus = sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    for (auto until = std::chrono::steady_clock::now() + corv::testing::patience();
         std::chrono::steady_clock::now() < until;) {
      bool owned = false;
      bus->callMethod("NameHasOwner")
          .onInterface("org.freedesktop.DBus")
          .withArguments(std::string("org.freedesktop.secrets"))
          .storeResultsTo(owned);
      if (owned) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  const std::filesystem::path& folder() const { return folder_; }
  // Stops the daemon where it is, so that it answers nothing (as a keyring that hangs), and
  // lets it go on, answering what came meanwhile.
  void freeze() const {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
  }
  void thaw() const {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
  }

  // Locks the login collection of the daemon on the bus at `busAddress`, as a screen lock
  // or the user would (the daemon asks nothing for that).
  static void lockLogin(const std::string& busAddress) {
    auto connection = sdbus::createSessionBusConnectionWithAddress(busAddress);
    auto service = sdbus::createProxy(*connection, "org.freedesktop.secrets", "/org/freedesktop/secrets");
    std::vector<sdbus::ObjectPath> locked;
    sdbus::ObjectPath prompt;
    service->callMethod("Lock")
        .onInterface("org.freedesktop.Secret.Service")
        .withArguments(std::vector<sdbus::ObjectPath>{sdbus::ObjectPath(kLoginCollection)})
        .storeResultsTo(locked, prompt);
  }
  // How many items the daemon finds by the "name" attribute alone, locked or not: in every
  // collection, or in the one at `collection`.
  static std::size_t itemsNamed(const std::string& busAddress, const std::string& name,
                                const std::string& collection = {}) {
    auto connection = sdbus::createSessionBusConnectionWithAddress(busAddress);
    auto service = sdbus::createProxy(*connection, "org.freedesktop.secrets", "/org/freedesktop/secrets");
    std::vector<sdbus::ObjectPath> unlocked, locked;
    service->callMethod("SearchItems")
        .onInterface("org.freedesktop.Secret.Service")
        .withArguments(std::map<std::string, std::string>{{"name", name}})
        .storeResultsTo(unlocked, locked);
    std::size_t found = 0;
    for (const auto* paths : {&unlocked, &locked})
      for (const std::string& path : *paths) found += collection.empty() || path.rfind(collection + "/", 0) == 0;
    return found;
  }
  // Makes a collection of that label with the keyring's password (unlocked, the daemon asks
  // nothing for that) and makes it the default one, as a person or a password manager may;
  // its object path.
  static std::string makeDefaultCollection(const std::string& busAddress, const std::string& label) {
    auto connection = sdbus::createSessionBusConnectionWithAddress(busAddress);
    auto service = sdbus::createProxy(*connection, "org.freedesktop.secrets", "/org/freedesktop/secrets");
    sdbus::ObjectPath collection;
    service->callMethod("CreateWithMasterPassword")
        .onInterface("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface")
        .withArguments(
            std::map<std::string, sdbus::Variant>{{"org.freedesktop.Secret.Collection.Label", sdbus::Variant(label)}},
            masterPassword(*service))
        .storeResultsTo(collection);
    service->callMethod("SetAlias")
        .onInterface("org.freedesktop.Secret.Service")
        .withArguments(std::string("default"), collection);
    return collection;
  }
  // Makes the collection at `collection` the default one again.
  static void setDefaultCollection(const std::string& busAddress, const std::string& collection) {
    auto connection = sdbus::createSessionBusConnectionWithAddress(busAddress);
    auto service = sdbus::createProxy(*connection, "org.freedesktop.secrets", "/org/freedesktop/secrets");
    service->callMethod("SetAlias")
        .onInterface("org.freedesktop.Secret.Service")
        .withArguments(std::string("default"), sdbus::ObjectPath(collection));
  }
  // Keeps an item of these attributes in the (unlocked) collection at `collection`, as
  // another program would: with no schema named unless the attributes name one.
  static void createItem(const std::string& busAddress, const std::string& collection,
                         const std::map<std::string, std::string>& attributes, const std::string& secret) {
    auto connection = sdbus::createSessionBusConnectionWithAddress(busAddress);
    auto service = sdbus::createProxy(*connection, "org.freedesktop.secrets", "/org/freedesktop/secrets");
    auto target = sdbus::createProxy(*connection, "org.freedesktop.secrets", collection);
    const std::map<std::string, sdbus::Variant> properties{
        {"org.freedesktop.Secret.Item.Label", sdbus::Variant(std::string("another program's item"))},
        {"org.freedesktop.Secret.Item.Attributes", sdbus::Variant(attributes)}};
    sdbus::ObjectPath item, prompt;
    target->callMethod("CreateItem")
        .onInterface("org.freedesktop.Secret.Collection")
        .withArguments(properties, plainSecret(*service, secret), true)
        .storeResultsTo(item, prompt);
  }
  // Unlocks it with its password, as the user's login does.
  static void unlockLogin(const std::string& busAddress) {
    auto connection = sdbus::createSessionBusConnectionWithAddress(busAddress);
    auto service = sdbus::createProxy(*connection, "org.freedesktop.secrets", "/org/freedesktop/secrets");
    service->callMethod("UnlockWithMasterPassword")
        .onInterface("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface")
        .withArguments(sdbus::ObjectPath(kLoginCollection), masterPassword(*service));
  }

 private:
  using Secret = sdbus::Struct<sdbus::ObjectPath, std::vector<uint8_t>, std::vector<uint8_t>, std::string>;
  // `text` as a secret of a plain session opened with `service`.
  static Secret plainSecret(sdbus::IProxy& service, const std::string& text) {
    sdbus::Variant output;
    sdbus::ObjectPath session;
    service.callMethod("OpenSession")
        .onInterface("org.freedesktop.Secret.Service")
        .withArguments(std::string("plain"), sdbus::Variant(std::string()))
        .storeResultsTo(output, session);
    return Secret(session, std::vector<uint8_t>{}, std::vector<uint8_t>(text.begin(), text.end()),
                  std::string("text/plain"));
  }
  // The keyring's password as such a secret.
  static Secret masterPassword(sdbus::IProxy& service) { return plainSecret(service, kPassword); }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::kill(pid_, SIGCONT);  // a frozen daemon takes its end only once it goes on
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  std::string bus_;
  std::filesystem::path folder_;
  pid_t pid_ = -1;
};

// One bus and one daemon for every test of the process: GLib keeps one session-bus
// connection per process, to the bus it first met.
class KeyringEnvironment {
 public:
  explicit KeyringEnvironment(KeyringDaemon::Collection collection) : collection_(collection) {}
  // Empty when the keyring answers, else why not.
  std::string Start() {
    if (std::string reason = KeyringDaemon::unavailableReason(); !reason.empty()) return reason;
    if (std::string reason = ipc::testing::PrivateBus::unavailableReason(); !reason.empty()) return reason;
    bus_ = std::make_unique<ipc::testing::PrivateBus>();
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-keyring-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return "no temporary folder for the keyring";
    folder_ = pattern;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
    return Restart() ? "" : "the keyring daemon never answered";
  }
  // Ends the daemon (the name has no owner until the next Restart).
  void Stop() { daemon_.reset(); }
  // Ends the daemon and starts another on the same keyrings, as after a crash of the
  // keyring (started as the first was, or as `collection` says); whether the new one serves.
  bool Restart() { return Restart(collection_); }
  bool Restart(KeyringDaemon::Collection collection) {
    daemon_.reset();
    daemon_ = std::make_unique<KeyringDaemon>(bus_->address(), folder_, collection);
    return daemon_->waitUntilServing();
  }
  ~KeyringEnvironment() {
    daemon_.reset();
    bus_.reset();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  KeyringDaemon::Collection collection_;
  std::unique_ptr<ipc::testing::PrivateBus> bus_;
  std::unique_ptr<KeyringDaemon> daemon_;
  std::filesystem::path folder_;
};

}  // namespace secrets::testing
