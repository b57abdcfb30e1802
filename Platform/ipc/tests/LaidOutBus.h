#pragma once
// A private bus that admits every user, laid out as the reach check must tell apart: in a
// folder only this user may enter, or one others may enter; in a folder reached through a
// link from a closed folder to an open one; or in a closed folder and at a second address
// others may reach (a socket in an open folder, an abstract socket).

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "Platform/ipc/tests/BusAddressValue.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "testing/SocketFolder.h"

namespace ipc::testing {

enum class Layout {
  kClosedFolder,
  kOpenFolder,
  kLinkToAnOpenFolder,
  kSecondAddressInAnOpenFolder,
  kSecondAbstractAddress
};

inline const char* describe(Layout layout) {
  switch (layout) {
    case Layout::kClosedFolder:
      return "a folder only this user may enter";
    case Layout::kOpenFolder:
      return "a folder others may enter";
    case Layout::kLinkToAnOpenFolder:
      return "a closed folder's link to an open one";
    case Layout::kSecondAddressInAnOpenFolder:
      return "a closed folder and a second socket in an open one";
    case Layout::kSecondAbstractAddress:
      return "a closed folder and a second, abstract socket";
  }
  return "";
}

class LaidOutBus {
 public:
  // Throws std::runtime_error when the bus cannot be started.
  explicit LaidOutBus(Layout layout) {
    closed_ = makeFolder("corv-closed", 0700);
    open_ = makeFolder("corv-open", 0755);
    const std::string closedDir = "unix:dir=" + BusAddressValue(closed_.string());
    const std::string openDir = "unix:dir=" + BusAddressValue(open_.string());
    std::vector<std::string> listen;
    switch (layout) {
      case Layout::kClosedFolder:
        listen = {closedDir};
        break;
      case Layout::kOpenFolder:
        listen = {openDir};
        break;
      case Layout::kLinkToAnOpenFolder:
        std::filesystem::create_directory_symlink(open_, closed_ / "run");
        listen = {"unix:path=" + BusAddressValue((closed_ / "run" / "bus").string())};
        other_ = "unix:path=" + BusAddressValue((open_ / "bus").string());
        break;
      case Layout::kSecondAddressInAnOpenFolder:
        listen = {closedDir, openDir};
        break;
      case Layout::kSecondAbstractAddress:
        listen = {closedDir, "unix:abstract=" + BusAddressValue(closed_.filename().string())};
        break;
    }
    bus_ = std::make_unique<PrivateBus>(PrivateBus::Users::kEveryone, listen);
    // The daemon prints its addresses in an order of its own: this user's is the one in
    // the closed folder, where there is one.
    const std::string& printed = bus_->address();
    const std::string inClosed = "path=" + BusAddressValue(closed_.string());
    for (std::size_t at = 0; at <= printed.size();) {
      const std::size_t end = std::min(printed.find(';', at), printed.size());
      const std::string entry = printed.substr(at, end - at);
      if (own_.empty() && (listen.size() == 1 || entry.find(inClosed) != std::string::npos))
        own_ = entry;
      else if (other_.empty())
        other_ = entry;
      at = end + 1;
    }
    if (other_.empty()) other_ = own_;
  }
  ~LaidOutBus() {
    bus_.reset();
    std::error_code ignored;
    for (const auto& folder : {closed_, open_})
      if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
  LaidOutBus(const LaidOutBus&) = delete;
  LaidOutBus& operator=(const LaidOutBus&) = delete;

  // Where the test's own programs connect.
  const std::string& address() const { return own_; }
  // Where a program of another user connects: the second address, the open folder's
  // socket, or (for a bus in one folder) address().
  const std::string& otherAddress() const { return other_; }
  // The folder others may enter.
  const std::filesystem::path& openFolder() const { return open_; }

 private:
  static std::filesystem::path makeFolder(const std::string& prefix, unsigned mode) {
    auto folder = corv::testing::makeSocketFolder(prefix, 24);
    if (folder.empty()) throw std::runtime_error("no folder for the bus's socket");
    std::filesystem::permissions(folder, std::filesystem::perms(mode));
    return folder;
  }

  std::filesystem::path closed_, open_;
  std::unique_ptr<PrivateBus> bus_;
  std::string own_, other_;
};

}  // namespace ipc::testing
