/*
 * Answers questions about the machine and its user from the system calls, the user and group
 * databases and the files under /sys. The functions share no state and read afresh on each call. A
 * source that cannot be read gives the plain answer (Standard, false or nullopt), not an error.
 * The root parameter lets a different directory tree stand in for the /sys lookups.
 */
#include "Mac/Common/OtherAdditions/SystemQueries.h"

#include <grp.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

namespace corv {
namespace {

constexpr std::string_view kAdministratorGroups[] = {"sudo", "wheel", "admin"};

// SMBIOS chassis types of portable machines: portable, laptop, notebook, sub notebook,
// convertible, detachable.
constexpr int kPortableChassisTypes[] = {8, 9, 10, 14, 31, 32};

}  // namespace

std::uint64_t upTimeInNanoSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}

std::string loggedInUserType() {
  uid_t uid = getuid();
  passwd pw{}, *found = nullptr;
  // The strings in pw point into this buffer, so it must outlive both getgrouplist calls below.
  std::vector<char> buffer(16384);
  if (getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) != 0 || !found) return "Standard";
  int count = 64;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  // With more than 64 groups the call fails and sets count to the number needed, so the second try
  // has the right size.
  if (getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<std::size_t>(count));
    if (getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) < 0) return "Standard";
  }
  // Cuts the unused tail, whose zeros would otherwise be looked up as group 0; a user in 3 groups
  // goes from 64 entries to 3.
  groups.resize(static_cast<std::size_t>(count));
  for (gid_t gid : groups) {
    group gr{}, *grFound = nullptr;
    std::vector<char> grBuffer(16384);
    // A group id without a readable entry is skipped, so it does not hide an administrator group
    // later in the list.
    if (getgrgid_r(gid, &gr, grBuffer.data(), grBuffer.size(), &grFound) != 0 || !grFound) continue;
    for (auto name : kAdministratorGroups)
      if (name == gr.gr_name) return "Admin";
  }
  return "Standard";
}

bool isM1Processor() {
  utsname name{};
  if (uname(&name) != 0) return false;
  std::string_view machine(name.machine);
  return machine == "aarch64" || machine == "arm64";
}

bool isMacPortable(const std::filesystem::path& root) {
  std::error_code ec;
  // A missing directory sets ec, which skips the loop and leaves the decision to the chassis type.
  for (std::filesystem::directory_iterator it(root / "sys/class/power_supply", ec), end; !ec && it != end;
       it.increment(ec)) {
    std::ifstream type(it->path() / "type");
    std::string text;
    if (type >> text && text == "Battery") return true;
  }
  std::ifstream chassis(root / "sys/class/dmi/id/chassis_type");
  int chassisType = 0;
  if (chassis >> chassisType) {
    for (int portable : kPortableChassisTypes)
      if (chassisType == portable) return true;
  }
  return false;
}

std::optional<std::string> firmwareIdentity(const std::string& field, const std::filesystem::path& root) {
  // The field must be a plain file name: a slash could lead out of the id directory.
  if (field.empty() || field.find('/') != std::string::npos) return std::nullopt;
  std::ifstream file(root / "sys/class/dmi/id" / field);
  std::string text;
  if (!std::getline(file, text)) return std::nullopt;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  // A value made up only of blanks counts as missing.
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace corv
