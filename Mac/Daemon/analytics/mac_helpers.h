#pragma once
// Small lookups of the agent's analytics: the user who runs the agent, whether that user
// administers the computer, the maker named by a Bluetooth company identifier and the
// marketing name of a Mac model identifier. No state; the user and group lookups run on
// one thread at a time (the agent's start-up on the main thread).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class mac_helpers {
 public:
  mac_helpers() = delete;

  // The group whose members administer the computer, unless a setting names another.
  static constexpr const char* kDefaultAdministratorsGroup = "sudo";

  // What the administrator test asks of the user and group databases.
  struct AccountDatabase {
    std::function<std::optional<std::string>(std::uint32_t uid)> userName;
    std::function<std::optional<std::vector<std::string>>(const std::string& group)> groupMembers;
    // The system's databases (getpwuid_r, getgrnam_r).
    static AccountDatabase system();
  };

  // The real user id of the process.
  static std::uint32_t macSystemCurrentUserID();
  // Whether the process's user is named in the member list of the administrators' group;
  // the user's primary group does not count. False when the user or the group is unknown.
  static bool isMacSystemCurrentUserAdmin(const std::string& administratorsGroup = kDefaultAdministratorsGroup);
  static bool isUserAdmin(std::uint32_t uid, const std::string& administratorsGroup,
                          const AccountDatabase& database);
  // The company of a Bluetooth company identifier (libbluetooth's names for 0..1802),
  // "Unknown" above; a negative identifier counts as very large.
  static std::string getBluetoothManufacturer(std::int64_t companyId);
  // The marketing name of a model identifier (exact comparison), "Unknown" for others.
  static std::string modelNameForModelId(const std::string& modelId);
};
