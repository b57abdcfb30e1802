#pragma once
// The test's own Secret Service (fake-secret-service.py beside this file) on a given
// session bus: one "login" collection that keeps items, answers changes with prompts that
// never complete, is locked, or stays silent, as the test switches it; what it holds and
// which calls it was asked are read back through its control interface.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "generated/CorvTreePaths.h"
#include "testing/Patience.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace secrets::testing {

class FakeSecretService {
 public:
  static constexpr const char* kControl = "com.corvane.test.FakeSecrets";
  using Item = std::map<std::string, std::string>;  // attributes, and the secret under "secret"

  static std::string script() { return std::string(CORV_SOURCE_DIR) + "/Platform/secrets/tests/fake-secret-service.py"; }
  // Empty when the fake runs here, else why not.
  static std::string unavailableReason() {
    if (std::system("/usr/bin/python3 -c 'import dbus, dbus.service, gi' >/dev/null 2>&1") != 0)
      return "python3-dbus or python3-gi is missing";
    return {};
  }

  FakeSecretService(std::string busAddress, const std::string& behaviour) : bus_(std::move(busAddress)) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0) env.emplace_back(*e);
    env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "/usr/bin/python3", path = script(), mode = behaviour;
    char* argv[] = {program.data(), path.data(), mode.data(), nullptr};
    corv::testing::spawnTied(&pid_, argv[0], nullptr, nullptr, argv, envp.data());
    connection_ = sdbus::createSessionBusConnectionWithAddress(bus_);
    control_ = sdbus::createProxy(*connection_, "org.freedesktop.secrets", "/");
  }
  ~FakeSecretService() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  FakeSecretService(const FakeSecretService&) = delete;
  FakeSecretService& operator=(const FakeSecretService&) = delete;

  // Whether the fake owns the service's name (bounded wait).
  bool waitUntilServing() {
    auto bus = sdbus::createProxy(*connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    for (auto until = std::chrono::steady_clock::now() + corv::testing::patience();
         std::chrono::steady_clock::now() < until;) {
      bool owned = false;
      bus->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments(std::string("org.freedesktop.secrets")).storeResultsTo(owned);
      if (owned) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  void setBehaviour(const std::string& behaviour) {
    control_->callMethod("SetBehaviour").onInterface(kControl).withArguments(behaviour);
  }
  void clear() { control_->callMethod("Clear").onInterface(kControl); }
  void seed(const std::string& schema, const std::string& name, const std::string& secret) {
    std::map<std::string, std::string> attributes{{"xdg:schema", schema}, {"name", name}};
    control_->callMethod("Seed").onInterface(kControl).withArguments(attributes,
                                                                   std::vector<uint8_t>(secret.begin(), secret.end()));
  }
  std::vector<Item> held() {
    std::vector<Item> items;
    control_->callMethod("Held").onInterface(kControl).storeResultsTo(items);
    return items;
  }
  // The secret the fake holds for `name`, or none.
  std::optional<std::string> secretOf(const std::string& name) {
    for (const Item& item : held())
      if (auto found = item.find("name"); found != item.end() && found->second == name) return item.at("secret");
    return std::nullopt;
  }
  std::vector<std::string> calls() {
    std::vector<std::string> asked;
    control_->callMethod("Calls").onInterface(kControl).storeResultsTo(asked);
    return asked;
  }

 private:
  std::string bus_;
  pid_t pid_ = -1;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<sdbus::IProxy> control_;
};

}  // namespace secrets::testing
