#include "Platform/bluetooth/ControllerInformation.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace bluetooth {
namespace {

constexpr std::uint16_t kReadInfoOpcode = 0x0004;
constexpr std::uint16_t kCommandCompleteEvent = 0x0001;
constexpr std::uint16_t kNoController = 0xFFFF;
constexpr int kBluetoothProtocolHci = 1;  // BTPROTO_HCI
constexpr std::uint16_t kControlChannel = 3;  // HCI_CHANNEL_CONTROL

// Offsets in the answer.
constexpr std::size_t kEventOffset = 0;
constexpr std::size_t kOpcodeOffset = 6;
constexpr std::size_t kStatusOffset = 8;
constexpr std::size_t kVersionOffset = 15;  // after the 6-byte address
constexpr std::size_t kManufacturerOffset = 16;
constexpr std::size_t kMinimumAnswer = 18;

std::uint16_t le16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// The kernel's sockaddr_hc: family, device, channel.
struct ControlAddress {
  sa_family_t family;
  std::uint16_t device;
  std::uint16_t channel;
};

}  // namespace

std::vector<std::uint8_t> readControllerInformationCommand(std::uint16_t index) {
  return {kReadInfoOpcode & 0xFF, kReadInfoOpcode >> 8, static_cast<std::uint8_t>(index & 0xFF),
          static_cast<std::uint8_t>(index >> 8), 0, 0};
}

std::optional<ControllerInformation> parseControllerInformation(std::span<const std::uint8_t> answer) {
  if (answer.size() < kMinimumAnswer) return std::nullopt;
  if (le16(answer, kEventOffset) != kCommandCompleteEvent || le16(answer, kOpcodeOffset) != kReadInfoOpcode ||
      answer[kStatusOffset] != 0)
    return std::nullopt;
  return ControllerInformation{answer[kVersionOffset], le16(answer, kManufacturerOffset)};
}

std::optional<ControllerInformation> queryControllerInformation(int fd, std::uint16_t index, int timeoutMs) {
  const std::vector<std::uint8_t> command = readControllerInformationCommand(index);
  if (::write(fd, command.data(), command.size()) != static_cast<ssize_t>(command.size())) return std::nullopt;
  std::array<std::uint8_t, 512> answer{};
  // Other events may come first on the channel; the first answer to the command counts.
  for (int tries = 0; tries < 16; ++tries) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, timeoutMs) <= 0) return std::nullopt;
    const ssize_t length = ::read(fd, answer.data(), answer.size());
    if (length <= 0) return std::nullopt;
    if (auto info = parseControllerInformation({answer.data(), static_cast<std::size_t>(length)})) return info;
  }
  return std::nullopt;
}

std::optional<ControllerInformation> readControllerInformation(std::uint16_t index) {
  const int fd = ::socket(AF_BLUETOOTH, SOCK_RAW | SOCK_CLOEXEC, kBluetoothProtocolHci);
  if (fd < 0) return std::nullopt;
  ControlAddress address{AF_BLUETOOTH, kNoController, kControlChannel};
  std::optional<ControllerInformation> info;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
    info = queryControllerInformation(fd, index, 1000);
  ::close(fd);
  return info;
}

}  // namespace bluetooth
