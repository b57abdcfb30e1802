#pragma once
// A HOME of the test process's own. Code under test that keeps keys in user defaults or
// settings files writes them under HOME: tests of one program run as parallel processes,
// so each gets a folder of its own, no test reads the keys another one set, and nothing is
// written into the real user's folder. The device library's log reads its settings files
// while the program's static objects are made: a test program that links PrivateHome.cpp
// has its HOME set before that.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace corv::testing {

// Points HOME at a new folder, once per process, and answers it (empty when none could be
// made); the folder goes when the process ends.
inline const std::string& privateHome() {
  static const std::string* home = [] {
    auto* folder = new std::string((std::filesystem::temp_directory_path() / "corvane-test-home-XXXXXX").string());
    if (!::mkdtemp(folder->data())) {
      folder->clear();
      return folder;
    }
    ::setenv("HOME", folder->c_str(), 1);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(*home, ignored);
    });
    return folder;
  }();
  return *home;
}

}  // namespace corv::testing
