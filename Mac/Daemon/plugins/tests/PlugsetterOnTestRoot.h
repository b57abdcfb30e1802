#pragma once
// The real Plugsetter for tests of the agent's installations: the shipped table made the
// test user's (owner and group), its places below a test root in the test's home, and a
// wrapper that starts Plugsetter on that table and root, named in the agent's settings as
// the installer to start behind the stand-in elevation.

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/plist/File.h"
#include "Mac/SetupCommon/DictionaryJSON.h"
#include "Mac/SetupCommon/PlugsetterTable.h"
#include "generated/CorvTreePaths.h"

namespace plugin_host_testing {

// Writes "plugsetter.json", "plugsetter-on-test-root.sh" and the agent's installer settings
// into `home`; `places` gets the table with its places below "plugsetter-root". Nothing of
// what Plugsetter installs from or into is made here.
inline void placePlugsetterBelow(const std::filesystem::path& home, const std::string& plugsetter,
                                 plugsetter::PlugsetterTable* places) {
  const std::filesystem::path root = home / "plugsetter-root";
  const std::filesystem::path tableFile = home / "plugsetter.json";
  auto table = plugsetter::loadFromJSONFile(CORV_SOURCE_DIR "/packaging/files/plugsetter.json");
  ASSERT_TRUE(table);
  (*table)["owner"] = ::getpwuid(::getuid())->pw_name;
  (*table)["group"] = ::getgrgid(::getgid())->gr_name;
  std::ofstream(tableFile) << table->dump();
  auto loaded = plugsetter::PlugsetterTable::load(tableFile);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  *places = *loaded;
  places->placeBelow(root);
  const std::filesystem::path wrapper = home / "plugsetter-on-test-root.sh";
  std::ofstream(wrapper) << "#!/bin/sh\nexec '" << plugsetter << "' \"$@\" --table '" << tableFile.string()
                         << "' --root '" << root.string() << "'\n";
  std::filesystem::permissions(wrapper, std::filesystem::perms(0755));
  const std::string elevation = CORV_SOURCE_DIR "/Mac/Daemon/plugins/tests/fake_elevation.sh";
  ASSERT_TRUE(plist::writePropertyListFile(home / ".config/corvane/com.corvane.tarsel.plist",
                                           plist::Dictionary{{"PluginInstallerElevation", elevation},
                                                             {"PlugsetterPath", wrapper.string()}})
                  .ok());
}

}  // namespace plugin_host_testing
