#include "Platform/bluetooth/ControllerInformation.h"

#include <unistd.h>

#include "Platform/bluetooth/ManagementSocket.h"
#include "Platform/hid/UniqueFd.h"

namespace bluetooth {
namespace {

// The fields of a successful answer's parameters.
std::optional<ControllerInformation> fromReply(const std::optional<mgmt::Reply>& reply) {
  if (!reply || reply->status != 0 || reply->parameters.size() < mgmt::kInfoManufacturer + 2) return std::nullopt;
  return ControllerInformation{reply->parameters[mgmt::kInfoVersion],
                               mgmt::le16(reply->parameters, mgmt::kInfoManufacturer)};
}

}  // namespace

std::optional<ControllerInformation> parseControllerInformation(std::span<const std::uint8_t> answer) {
  return fromReply(mgmt::replyTo(mgmt::kReadControllerInfo, mgmt::Bytes(answer.begin(), answer.end())));
}

std::optional<ControllerInformation> queryControllerInformation(int fd, std::uint16_t index, int timeoutMs) {
  return fromReply(mgmt::exchange(fd, mgmt::kReadControllerInfo, index, timeoutMs, nullptr));
}

std::optional<ControllerInformation> readControllerInformation(std::uint16_t index) {
  const hid::UniqueFd fd(mgmt::openControlSocket());
  if (fd.get() < 0) return std::nullopt;
  return queryControllerInformation(fd.get(), index, 1000);
}

}  // namespace bluetooth
