/*
 * Feeds made-up variables to SetupEnvironment::fromEnvironment and checks the root, the install
 * command and the calling user it derives, or that it refuses. The variables come from a map
 * through a lookup function, so the real environment of the test process is neither read nor
 * changed.
 */
#include "Mac/SetupCommon/SetupEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <optional>

namespace setup {
namespace {

// An override replaces the program alone and keeps "install --yes"; a path with a space stays one
// argument. Under pkexec either override is refused rather than ignored, even when PKEXEC_UID is
// 0, and outside it a relative path is refused.
TEST(SetupEnvironment, OverridesHonouredOnlyOutsidePkexec) {
  const std::vector<std::string> aptInstall = {"/usr/bin/apt-get", "install", "--yes"};
  struct Case {
    const char* name;
    std::map<std::string, std::string> variables;
    bool accepted;
    std::string root;
    std::vector<std::string> installCommand;
  } cases[] = {
      {"nothing set", {}, true, "/", aptInstall},
      {"root", {{"CORV_SETUP_ROOT", "/tmp/made-up-root"}}, true, "/tmp/made-up-root", aptInstall},
      {"package manager",
       {{"CORV_SETUP_PACKAGE_MANAGER", "/opt/made up/pm"}},
       true,
       "/",
       {"/opt/made up/pm", "install", "--yes"}},
      {"pkexec without overrides", {{"PKEXEC_UID", "1000"}}, true, "/", aptInstall},
      {"pkexec with root", {{"PKEXEC_UID", "1000"}, {"CORV_SETUP_ROOT", "/tmp/made-up-root"}}, false, "", {}},
      {"pkexec with package manager", {{"PKEXEC_UID", "0"}, {"CORV_SETUP_PACKAGE_MANAGER", "/opt/fake/pm"}}, false, "", {}},
      {"relative root", {{"CORV_SETUP_ROOT", "made-up-root"}}, false, "", {}},
      {"relative package manager", {{"CORV_SETUP_PACKAGE_MANAGER", "pm install"}}, false, "", {}},
  };
  for (const Case& c : cases) {
    // Behaves like getenv, with a null pointer for an unset name. The returned pointers belong to
    // the row's map, which outlives the call.
    auto environment = SetupEnvironment::fromEnvironment([&](const char* name) -> const char* {
      auto it = c.variables.find(name);
      return it == c.variables.end() ? nullptr : it->second.c_str();
    });
    ASSERT_EQ(environment.ok(), c.accepted) << c.name;
    // A refused row has no environment to read, and its root and command fields are only fillers.
    if (!c.accepted) continue;
    EXPECT_EQ(environment->root, c.root) << c.name;
    EXPECT_EQ(environment->installCommand, c.installCommand) << c.name;
  }
}

// Only a package file of the user the program runs for is installed.
TEST(SetupEnvironment, CallingUserIsPkexecsThenSudosThenOurOwn) {
  struct Case {
    std::map<std::string, std::string> variables;
    // A malformed number is refused and not cut short or wrapped: "10x0" must not become 10, nor
    // "-1" the highest user id.
    std::optional<uid_t> callingUser;  // nullopt: refused
  } cases[] = {
      {{}, ::getuid()},
      {{{"PKEXEC_UID", "1000"}}, 1000},
      {{{"SUDO_UID", "1001"}}, 1001},
      {{{"PKEXEC_UID", "1000"}, {"SUDO_UID", "1001"}}, 1000},
      {{{"PKEXEC_UID", "10x0"}}, std::nullopt},
      {{{"SUDO_UID", "-1"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    auto environment = SetupEnvironment::fromEnvironment([&](const char* name) -> const char* {
      auto it = c.variables.find(name);
      return it == c.variables.end() ? nullptr : it->second.c_str();
    });
    // Refusal must match exactly the rows without an expected user, so a bad uid cannot fall back
    // to getuid unnoticed.
    ASSERT_EQ(environment.ok(), c.callingUser.has_value()) << ::testing::PrintToString(c.variables);
    if (c.callingUser) {
      EXPECT_EQ(environment->callingUser, *c.callingUser) << ::testing::PrintToString(c.variables);
    }
  }
}

}  // namespace
}  // namespace setup
