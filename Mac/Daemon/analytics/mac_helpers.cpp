/*
 * Answers the account, manufacturer and model questions of the agent's analytics. The
 * administrator test goes from user id to name to the group's member list through the
 * AccountDatabase callbacks, whose system version wraps the reentrant C calls in lookUp. Names not
 * found in the manufacturer and model lookups become "Unknown".
 */
#include "Mac/Daemon/analytics/mac_helpers.h"

#include <bluetooth/bluetooth.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Mac/Daemon/analytics/MacModelNames.h"

namespace {

// The highest identifier handed to the library; 1803 is already answered without it.
constexpr std::uint64_t kLastCompanyId = 1802;  // 0x070A

// A buffer for the reentrant database calls, grown while they ask for more.
template <typename Record, typename Lookup>
std::optional<Record> lookUp(Lookup lookup, std::vector<char>& buffer) {
  long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it has no figure, hence the fallback. The passwd figure also serves as
  // the first guess for groups.
  buffer.resize(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
  for (;;) {
    Record record{};
    Record* found = nullptr;
    const int error = lookup(&record, buffer.data(), buffer.size(), &found);
    // The size doubles on ERANGE, from 4096 to 8192 and on up to 1 MiB; a record too large for
    // that ends as not found.
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || !found) return std::nullopt;
    // The record's pointers lead into `buffer`, which is why the caller owns it and must keep it
    // until the texts are copied out.
    return record;
  }
}

}  // namespace

mac_helpers::AccountDatabase mac_helpers::AccountDatabase::system() {
  AccountDatabase database;
  database.userName = [](std::uint32_t uid) -> std::optional<std::string> {
    std::vector<char> buffer;
    auto user = lookUp<passwd>(
        [uid](passwd* r, char* b, std::size_t n, passwd** out) { return ::getpwuid_r(uid, r, b, n, out); }, buffer);
    if (!user || !user->pw_name) return std::nullopt;
    return std::string(user->pw_name);
  };
  database.groupMembers = [](const std::string& name) -> std::optional<std::vector<std::string>> {
    std::vector<char> buffer;
    auto group = lookUp<struct group>(
        [&name](struct group* r, char* b, std::size_t n, struct group** out) {
          return ::getgrnam_r(name.c_str(), r, b, n, out);
        },
        buffer);
    if (!group) return std::nullopt;
    std::vector<std::string> members;
    for (char** member = group->gr_mem; member && *member; ++member) members.emplace_back(*member);
    return members;
  };
  return database;
}

std::uint32_t mac_helpers::macSystemCurrentUserID() { return static_cast<std::uint32_t>(::getuid()); }

bool mac_helpers::isMacSystemCurrentUserAdmin(const std::string& administratorsGroup) {
  return isUserAdmin(macSystemCurrentUserID(), administratorsGroup, AccountDatabase::system());
}

bool mac_helpers::isUserAdmin(std::uint32_t uid, const std::string& administratorsGroup,
                              const AccountDatabase& database) {
  const std::optional<std::string> user = database.userName(uid);
  // An unknown user ends the test before the group is asked for.
  if (!user) return false;
  const std::optional<std::vector<std::string>> members = database.groupMembers(administratorsGroup);
  return members && std::find(members->begin(), members->end(), *user) != members->end();
}

std::string mac_helpers::getBluetoothManufacturer(std::int64_t companyId) {
  // The cast turns -1 into the largest 64-bit number, so one comparison refuses both ends.
  const auto id = static_cast<std::uint64_t>(companyId);
  if (id > kLastCompanyId) return "Unknown";
  const char* name = bt_compidtostr(static_cast<int>(id));
  return name ? name : "Unknown";
}

std::string mac_helpers::modelNameForModelId(const std::string& modelId) {
  // Compares in table order, so the first of two equal identifiers would win.
  for (std::size_t i = 0; i < mac_model_names::kModelNameCount; ++i)
    if (modelId == mac_model_names::kModelNames[i].modelId) return mac_model_names::kModelNames[i].name;
  return "Unknown";
}
