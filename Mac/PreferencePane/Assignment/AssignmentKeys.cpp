#include "Mac/PreferencePane/Assignment/AssignmentKeys.h"

#include <cctype>
#include <cstdio>

namespace prefpane {

std::string taskKeyOfTaskId(std::int64_t taskId) {
  char key[24];
  std::snprintf(key, sizeof key, "0x%02llx", static_cast<unsigned long long>(taskId));
  return key;
}

std::optional<std::int64_t> taskIdOfTaskKey(const std::string& key) {
  if (key.size() < 3) return std::nullopt;
  // Read as hexadecimal after its first two characters, as far as the digits go.
  std::int64_t id = 0;
  std::size_t digits = 0;
  for (std::size_t i = 2; i < key.size() && std::isxdigit(static_cast<unsigned char>(key[i])); ++i, ++digits) {
    if (digits == 8) return std::nullopt;  // more than a 32-bit id
    const unsigned char c = static_cast<unsigned char>(key[i]);
    id = id * 16 + (std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
  }
  if (digits == 0) return std::nullopt;
  return id;
}

}  // namespace prefpane
