#include "Mac/Common/OtherAdditions/RootVolumeEncryption.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Stacks deeper than this are not followed (the kernel itself allows far fewer).
constexpr int kMaxStackDepth = 16;

std::string firstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// mountinfo escapes blanks and backslashes in paths as octal (\040).
std::string unescapeMountPath(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size()) {
      const std::string digits = text.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        out.push_back(char(std::stoi(digits, nullptr, 8)));
        i += 3;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

RootVolumeEncryption::RootVolumeEncryption(fs::path systemRoot) : root_(std::move(systemRoot)) {}

bool RootVolumeEncryption::rootIsEncrypted() const {
  const fs::path device = rootBlockDevice();
  return !device.empty() && isEncrypted(device, 0);
}

RootVolumeEncryption::Status RootVolumeEncryption::status() const {
  const fs::path device = rootBlockDevice();
  if (device.empty()) return Status::Unknown;
  return isEncrypted(device, 0) ? Status::Encrypted : Status::NotEncrypted;
}

fs::path RootVolumeEncryption::rootBlockDevice() const {
  std::ifstream in(root_ / "proc/self/mountinfo");
  std::string line, majorMinor, source;
  // The last mount on "/" is the one in effect.
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> head;
    std::string field;
    while (fields >> field && field != "-") head.push_back(field);
    std::string fsType, mountSource;
    fields >> fsType >> mountSource;
    if (head.size() < 5 || unescapeMountPath(head[4]) != "/") continue;
    majorMinor = head[2];
    source = unescapeMountPath(mountSource);
  }
  std::error_code ec;
  // A real block device number names its sysfs folder directly.
  if (!majorMinor.empty() && majorMinor.rfind("0:", 0) != 0) {
    fs::path byNumber = root_ / "sys/dev/block" / majorMinor;
    if (fs::exists(byNumber, ec)) return byNumber;
  }
  // File systems with anonymous device numbers (btrfs): the mount source, links resolved
  // (/dev/mapper/name -> /dev/dm-N), names the device.
  if (source.rfind("/dev/", 0) == 0) {
    fs::path resolved = fs::weakly_canonical(root_ / source.substr(1), ec);
    if (!ec) {
      fs::path byName = root_ / "sys/class/block" / resolved.filename();
      if (fs::exists(byName, ec)) return byName;
    }
  }
  return {};
}

bool RootVolumeEncryption::isEncrypted(const fs::path& blockDevice, int depth) const {
  if (depth > kMaxStackDepth) return false;
  if (firstLine(blockDevice / "dm/uuid").rfind("CRYPT-", 0) == 0) return true;
  std::error_code ec;
  for (fs::directory_iterator it(blockDevice / "slaves", ec), end; !ec && it != end; it.increment(ec))
    if (isEncrypted(root_ / "sys/class/block" / it->path().filename(), depth + 1)) return true;
  return false;
}
