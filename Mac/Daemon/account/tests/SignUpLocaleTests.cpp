// An account is made in the user's locale as the system names it: the locale variables in
// their order (LC_ALL, LC_MESSAGES, LANG), Chinese with its script.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Mac/Daemon/account/tests/AccountFrontRig.h"

namespace agent::testing {
namespace {

// Sets the locale variables for its life, and puts back what was there.
class LocaleVariables {
 public:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  explicit LocaleVariables(const std::vector<std::optional<std::string>>& values) {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      const char* old = std::getenv(kNames[i]);
      saved_.emplace_back(kNames[i], old ? std::optional<std::string>(old) : std::nullopt);
      if (values[i])
        ::setenv(kNames[i], values[i]->c_str(), 1);
      else
        ::unsetenv(kNames[i]);
    }
  }
  ~LocaleVariables() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(SignUpLocale, TheAccountIsMadeInTheLocaleTheSystemNames) {
  struct Case {
    std::optional<std::string> all, messages, lang;
    const char* expected;
  };
  const std::vector<Case> cases{
      {std::nullopt, std::nullopt, "zh_CN.UTF-8", "zh-Hans_CN"},
      {"zh_TW.UTF-8", std::nullopt, "en_US.UTF-8", "zh-Hant_TW"},
      {std::nullopt, "de_DE.UTF-8", "en_US.UTF-8", "de_DE"},
      {std::nullopt, std::nullopt, "fr_FR.UTF-8", "fr_FR"},
      {std::nullopt, std::nullopt, "C", "en"},
      {std::nullopt, std::nullopt, std::nullopt, "en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    LocaleVariables variables({c.all, c.messages, c.lang});
    AccountFrontRig rig;
    plist::Array arguments;
    arguments.emplace_back(std::string("wrenna.oake@example.invalid"));
    arguments.emplace_back(plist::Data{'p', 'w', '-', '7'});
    arguments.emplace_back(std::string("Wrenna"));
    arguments.emplace_back(std::string("Oake"));
    arguments.emplace_back(std::string("SIGNUP-1"));
    const plist::Dictionary reply = rig.ask("signUpWithEmail", arguments, "SIGNUP-1");
    EXPECT_TRUE(reply.getBool("succeeded")) << reply.getString("error");
    EXPECT_EQ(rig.identity.locales, std::vector<std::string>{c.expected});
  }
}

}  // namespace
}  // namespace agent::testing
