#pragma once
// A fresh client state for each test: its own data folder (XDG_DATA_HOME in a temporary
// folder), every process-wide value back at its start, and a fake wall clock.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ulsclient/ClientSettings.h"
#include "ulsclient/ClientState.h"
#include "ulsclient/Registry.h"
#include "ulsclient/Seams.h"

namespace uls::testing {

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ulsclient-test-XXXXXX";
    root_ = ::mkdtemp(pattern);
    previous_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
    resetClientForTests();
    now_ = WallClock::time_point(std::chrono::seconds(1'700'000'000));
    seams().now = [this] { return now_; };
    clientState().eventsFilePath = GetHomeDir() + "ulsevents.json";
    clientState().hashedUser = "hashed-user";
  }
  void TearDown() override {
    resetClientForTests();
    if (previous_.empty()) ::unsetenv("XDG_DATA_HOME");
    else ::setenv("XDG_DATA_HOME", previous_.c_str(), 1);
    std::filesystem::remove_all(root_);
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
};

}  // namespace uls::testing
