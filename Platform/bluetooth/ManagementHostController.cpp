#include "Platform/bluetooth/ManagementHostController.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "Platform/bluetooth/ManagementPackets.h"
#include "Platform/hid/UniqueFd.h"

namespace bluetooth {

namespace {

constexpr int kBtProtoHci = 1;

struct SocketAddressHci {
  sa_family_t family;
  std::uint16_t device;
  std::uint16_t channel;
};


struct Reply {
  std::uint8_t status = 0;
  mgmt::Bytes parameters;  // the command's answer
};

// Sends the command and waits for its completion (or status) event; other events are passed over.
std::optional<Reply> command(int fd, std::uint16_t code, std::uint16_t index, int timeoutMs, std::string& error) {
  const mgmt::Bytes request = mgmt::packet(code, index, {});
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
    error = std::string("cannot send: ") + std::strerror(errno);
    return std::nullopt;
  }
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready <= 0) {
      error = ready == 0 ? "no answer in time" : std::string("cannot wait: ") + std::strerror(errno);
      return std::nullopt;
    }
    mgmt::Bytes event(1024);
    const ssize_t got = ::recv(fd, event.data(), event.size(), 0);
    if (got <= 0) {
      error = got == 0 ? "the socket closed" : std::string("cannot read: ") + std::strerror(errno);
      return std::nullopt;
    }
    event.resize(size_t(got));
    if (event.size() < mgmt::kHeaderSize) continue;
    const std::uint16_t eventCode = mgmt::le16(event, mgmt::kHeaderCode);
    const size_t length = mgmt::le16(event, mgmt::kHeaderLength);
    if (length != event.size() - mgmt::kHeaderSize || length < mgmt::kEventReturn) continue;
    if (eventCode != mgmt::kCommandComplete && eventCode != mgmt::kCommandStatus) continue;
    const mgmt::Bytes body(event.begin() + mgmt::kHeaderSize, event.end());
    if (mgmt::le16(body, mgmt::kEventOpcode) != code) continue;
    return Reply{body[mgmt::kEventStatus], mgmt::Bytes(body.begin() + mgmt::kEventReturn, body.end())};
  }
}

std::string addressText(const mgmt::Bytes& info) {
  char text[18];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", info[mgmt::kInfoAddress + 5],
                info[mgmt::kInfoAddress + 4], info[mgmt::kInfoAddress + 3], info[mgmt::kInfoAddress + 2],
                info[mgmt::kInfoAddress + 1], info[mgmt::kInfoAddress]);
  return text;
}

LocalVersionAnswer failed(std::string error) { return {LocalVersionAnswer::Outcome::kFailed, {}, std::move(error)}; }

}  // namespace

int ManagementHostController::openManagementSocket() {
  const int fd = ::socket(AF_BLUETOOTH, SOCK_RAW | SOCK_CLOEXEC, kBtProtoHci);
  if (fd < 0) return -1;
  SocketAddressHci address{AF_BLUETOOTH, mgmt::kNoIndex, mgmt::kChannelControl};
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

LocalVersionAnswer ManagementHostController::readLocalVersion() {
  const hid::UniqueFd fd(open_());
  if (fd.get() < 0)
    return {LocalVersionAnswer::Outcome::kNotAnswered, {}, std::string("no management socket: ") + std::strerror(errno)};
  std::string error;
  const auto list = command(fd.get(), mgmt::kReadIndexList, mgmt::kNoIndex, replyTimeoutMs_, error);
  if (!list) return failed("controller list: " + error);
  if (list->status != 0) return failed("controller list: status " + std::to_string(list->status));
  if (list->parameters.size() < mgmt::kIndexes + 2 || mgmt::le16(list->parameters, mgmt::kIndexCount) == 0)
    return failed("no controller");
  const std::uint16_t index = mgmt::le16(list->parameters, mgmt::kIndexes);

  const auto info = command(fd.get(), mgmt::kReadControllerInfo, index, replyTimeoutMs_, error);
  if (!info) return failed("controller information: " + error);
  if (info->status != 0) return failed("controller information: status " + std::to_string(info->status));
  const mgmt::Bytes& p = info->parameters;
  if (p.size() < mgmt::kInfoShortName) return failed("controller information: short answer");
  LocalVersion version;
  version.lmpVersion = p[mgmt::kInfoVersion];
  version.manufacturer = mgmt::le16(p, mgmt::kInfoManufacturer);
  version.address = addressText(p);
  const std::uint32_t current = mgmt::le32(p, mgmt::kInfoCurrentSettings);
  version.powered = (current & mgmt::kSettingPowered) != 0;
  version.lowEnergy = (mgmt::le32(p, mgmt::kInfoSupportedSettings) & mgmt::kSettingLowEnergy) != 0;
  const auto* name = reinterpret_cast<const char*>(p.data() + mgmt::kInfoName);
  version.name.assign(name, strnlen(name, mgmt::kInfoNameSize));
  return {LocalVersionAnswer::Outcome::kAnswered, version, {}};
}

}  // namespace bluetooth
