#pragma once
// The texts a backup entry (BackupList.h) takes where its path names no computer or model.

#include <string>

namespace prefpane::BackupList {

struct Names {
  std::string unknown = "Unknown";
};

}  // namespace prefpane::BackupList
