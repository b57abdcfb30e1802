// The analytics lookups: the administrator test over fake user and group databases,
// Bluetooth company names and Mac model names.

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "Mac/Daemon/analytics/mac_helpers.h"

namespace {

// Users by uid, and group member lists by group name; the primary groups are not in the
// member lists, as the system's databases keep them.
mac_helpers::AccountDatabase fakeDatabase() {
  static const std::map<std::uint32_t, std::string> users{{1000, "ada"}, {1001, "bert"}, {1002, "cleo"}};
  static const std::map<std::string, std::vector<std::string>> groups{
      {"sudo", {"ada"}}, {"wheel", {"cleo"}}, {"empty", {}}};
  mac_helpers::AccountDatabase database;
  database.userName = [](std::uint32_t uid) -> std::optional<std::string> {
    auto it = users.find(uid);
    return it == users.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  database.groupMembers = [](const std::string& group) -> std::optional<std::vector<std::string>> {
    auto it = groups.find(group);
    return it == groups.end() ? std::nullopt : std::optional<std::vector<std::string>>(it->second);
  };
  return database;
}

TEST(MacHelpers, AdministratorsAreTheMembersListedInTheGroup) {
  const struct {
    std::uint32_t uid;
    const char* group;
    bool admin;
  } cases[] = {
      {1000, "sudo", true},    // listed
      {1001, "sudo", false},   // bert's primary group is sudo, but he is not listed
      {1002, "sudo", false},
      {1002, "wheel", true},   // the group is a setting
      {1000, "empty", false},  // an empty member list
      {1000, "admin", false},  // no such group
      {4242, "sudo", false},   // no such user
  };
  for (const auto& c : cases)
    EXPECT_EQ(mac_helpers::isUserAdmin(c.uid, c.group, fakeDatabase()), c.admin) << c.uid << " " << c.group;
  EXPECT_EQ(mac_helpers::macSystemCurrentUserID(), static_cast<std::uint32_t>(::getuid()));
  EXPECT_FALSE(mac_helpers::isMacSystemCurrentUserAdmin("corvane-no-such-group"));
}

TEST(MacHelpers, BluetoothCompanyNames) {
  const struct {
    std::int64_t id;
    const char* name;
  } cases[] = {
      {0, "Ericsson Technology Licensing"},
      {0x59, "Nordic Semiconductor ASA"},
      {1803, "Unknown"},
      {-1, "Unknown"},
      {65535, "Unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(mac_helpers::getBluetoothManufacturer(c.id), c.name) << c.id;
  EXPECT_NE(mac_helpers::getBluetoothManufacturer(1802), "Unknown");
}

TEST(MacHelpers, MacModelNames) {
  const struct {
    const char* modelId;
    const char* name;
  } cases[] = {
      {"Macmini5,2", "Mac mini (Mid-2011)"},
      {"Macmini5,1", "Mac mini (Mid-2011)"},
      {"MacBookPro2,1", "MacBook Pro (17-inch)"},
      {"iMac4,1", "iMac (17-inch or 20-inch)"},
      {"MacBookPro15,2", "MacBook Pro (13-inch, Touchbar, Mid-2018)"},
      {"macbookpro15,2", "Unknown"},
      {"", "Unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(mac_helpers::modelNameForModelId(c.modelId), c.name) << c.modelId;
}

}  // namespace
