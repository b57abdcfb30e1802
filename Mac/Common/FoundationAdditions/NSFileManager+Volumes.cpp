#include "Mac/Common/FoundationAdditions/NSFileManager+Volumes.h"

#include <libudev.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace corv {

namespace {

// mountinfo escapes blanks, tabs, newlines and backslashes as \ooo.
std::string unescapeMountField(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() &&
        field.substr(i + 1, 3).find_first_not_of("01234567") == std::string_view::npos) {
      out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

bool isPathPrefix(std::string_view prefix, std::string_view path) {
  if (prefix == "/") return !path.empty() && path.front() == '/';
  return path.substr(0, prefix.size()) == prefix && (path.size() == prefix.size() || path[prefix.size()] == '/');
}

// udev's ID_FS_LABEL_ENC keeps the label's characters, escaping unsafe ones as \xNN.
std::string decodeUdevEncoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
      out += static_cast<char>(std::strtol(std::string(text.substr(i + 2, 2)).c_str(), nullptr, 16));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> udevVolumeLabel(dev_t device) {
  if (major(device) == 0) return std::nullopt;  // anonymous devices (overlay, tmpfs, proc) carry no label
  std::unique_ptr<udev, decltype(&udev_unref)> context(udev_new(), udev_unref);
  if (!context) return std::nullopt;
  std::unique_ptr<udev_device, decltype(&udev_device_unref)> entry(
      udev_device_new_from_devnum(context.get(), 'b', device), udev_device_unref);
  if (!entry) return std::nullopt;
  if (const char* encoded = udev_device_get_property_value(entry.get(), "ID_FS_LABEL_ENC"); encoded && *encoded)
    return decodeUdevEncoded(encoded);
  if (const char* plain = udev_device_get_property_value(entry.get(), "ID_FS_LABEL"); plain && *plain) return plain;
  return std::nullopt;
}

std::optional<std::string> mountPointForDevice(std::string_view mountInfo, dev_t device, std::string_view path) {
  const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  std::optional<std::string> best;
  std::istringstream lines{std::string(mountInfo)};
  for (std::string line; std::getline(lines, line);) {
    // id parent major:minor root mount-point options ...
    std::istringstream fields(line);
    std::string id, parent, numbers, root, mountPoint;
    if (!(fields >> id >> parent >> numbers >> root >> mountPoint) || numbers != wanted) continue;
    mountPoint = unescapeMountField(mountPoint);
    if (!isPathPrefix(mountPoint, path)) continue;
    if (!best || mountPoint.size() > best->size()) best = mountPoint;
  }
  return best;
}

std::string volumeNameForMount(const std::string& mountPoint, dev_t device, const VolumeLabelLookup& label) {
  if (label) {
    if (auto name = label(device)) return *name;
  }
  if (mountPoint == "/") return "Filesystem root";
  return std::filesystem::path(mountPoint).filename().string();
}

}  // namespace corv

namespace Volumes {

std::optional<std::string> volumeForPath(const std::optional<std::string>& path, const corv::VolumeLabelLookup& label) {
  if (!path || path->empty()) return std::nullopt;
  std::error_code ec;
  const auto canonical = std::filesystem::canonical(*path, ec);
  if (ec) return std::nullopt;
  struct stat st;
  if (stat(canonical.c_str(), &st) != 0) return std::nullopt;
  std::ifstream in("/proc/self/mountinfo");
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  auto mountPoint = corv::mountPointForDevice(text.str(), st.st_dev, canonical.string());
  if (!mountPoint) return std::nullopt;
  return corv::volumeNameForMount(*mountPoint, st.st_dev, label);
}

}  // namespace Volumes
