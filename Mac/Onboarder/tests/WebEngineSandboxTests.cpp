// When the web engine may start: for any user but root always; for root only when the
// one who started the process switched the sandbox off.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Mac/Onboarder/WebEngineSandbox.h"

namespace onboarder {
namespace {

TEST(WebEngineSandbox, RefusesRootUnlessTheSandboxWasSwitchedOffByWhoStartedTheProcess) {
  struct Case {
    const char* what;
    uid_t user;
    std::map<std::string, std::string> environment;
    bool refused;
  } const cases[] = {
      {"a user", 1000, {}, false},
      {"root", 0, {}, true},
      {"root, sandbox variable set", 0, {{"QTWEBENGINE_DISABLE_SANDBOX", "1"}}, false},
      {"root, sandbox variable set empty", 0, {{"QTWEBENGINE_DISABLE_SANDBOX", ""}}, false},
      {"root, --no-sandbox among the flags", 0, {{"QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox"}}, false},
      {"root, another flag only", 0, {{"QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandboxing --disable-gpu"}}, true},
      {"root, a flag ending in it", 0, {{"QTWEBENGINE_CHROMIUM_FLAGS", "--x-no-sandbox"}}, true},
      {"a user with the flags", 1000, {{"QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string why = WebEngineSandbox::refusalFor(c.user, [&](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(!why.empty(), c.refused) << why;
  }
}

}  // namespace
}  // namespace onboarder
