#pragma once
// A fresh client for each test: its own data folder (XDG_DATA_HOME in a temporary folder),
// its own parts (the machine's seams with a fake wall clock, tunables, state, queue,
// registry, system data) made as main makes them and handed to the code under test.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "Platform/hid/SimulatedBackend.h"
#include "ulsclient/ClientParts.h"
#include "ulsclient/ClientSettings.h"
#include "ulsclient/ClientState.h"
#include "ulsclient/Debug.h"
#include "ulsclient/EventQueue.h"
#include "ulsclient/Registry.h"
#include "ulsclient/Seams.h"
#include "ulsclient/SystemData.h"
#include "ulsclient/Tunables.h"

namespace uls::testing {

// The parts of one client, made in main's order over `settings` and `library`.
struct MadeParts {
  MadeParts(const ClientSettings& clientSettings, vurov::CVurov& library)
      : seams(machineSeams(library)), settings(clientSettings) {}
  Seams seams;
  DebugStream debug;
  Tunables tunables;
  ClientState state;
  EventQueue queue{tunables, seams, debug};
  // Made anew in place (renewRegistry) by tests that want its caches forgotten.
  std::optional<Registry> registry{std::in_place, seams, tunables, state, queue, debug};
  SystemData systemData{seams, *registry, debug};
  const ClientSettings& settings;
  ClientParts parts{settings, debug, seams, tunables, state, queue, *registry, systemData};
};

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ulsclient-test-XXXXXX";
    root_ = ::mkdtemp(pattern);
    previous_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
    renew();
    now_ = WallClock::time_point(std::chrono::seconds(1'700'000'000));
    seams().now = [this] { return now_; };
    clientState().eventsFilePath = GetHomeDir() + "ulsevents.json";
    clientState().hashedUser = "hashed-user";
  }
  void TearDown() override {
    made_.reset();
    if (previous_.empty()) ::unsetenv("XDG_DATA_HOME");
    else ::setenv("XDG_DATA_HOME", previous_.c_str(), 1);
    std::filesystem::remove_all(root_);
  }

  // A new client in place of the test's: every part back at its start (the machine's
  // seams, without the fake clock).
  void renew() {
    made_.reset();
    made_ = std::make_unique<MadeParts>(settings_, library_);
  }
  Seams& seams() { return made_->seams; }
  Tunables& tunables() { return made_->tunables; }
  ClientState& clientState() { return made_->state; }
  EventQueue& queue() { return made_->queue; }
  Registry& registry() { return *made_->registry; }
  // A new registry object in place of the client's: nothing read is kept.
  void renewRegistry() {
    MadeParts& p = *made_;
    p.registry.emplace(p.seams, p.tunables, p.state, p.queue, p.debug);
  }
  SystemData& systemData() { return made_->systemData; }
  const ClientParts& parts() { return made_->parts; }
  // Empties the queue and its pending flush level.
  void clearQueue() {
    queue().drain([](const std::string&) {});
    queue().takePendingLevel();
  }

  std::filesystem::path folder() const { return root_ / "corvane" / "ulsclient"; }
  std::filesystem::path registryPath() const { return folder() / "registry.json"; }
  std::filesystem::path eventsPath() const { return folder() / "ulsevents.json"; }

  static std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void writeText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) out.push_back(line);
    return out;
  }

  std::filesystem::path root_;
  std::string previous_;
  WallClock::time_point now_;
  // The settings the test hands the client (no host unless the test gives one).
  ClientSettings settings_;
  // The device library the machine's seams gather from, on a back end with no devices.
  hid::SimulatedBackend backend_;
  vurov::CVurov library_{backend_};
  std::unique_ptr<MadeParts> made_;
};

}  // namespace uls::testing
