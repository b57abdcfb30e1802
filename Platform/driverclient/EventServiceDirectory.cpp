/*
 * Finds the event service of a HID device by scanning a folder for a socket whose file name parses
 * to the wanted id.
 */
#include "Platform/driverclient/EventServiceDirectory.h"

#include <filesystem>
#include <system_error>

#include "Mac/Driver/DriverHostMessages.h"

namespace driverclient {

SocketEventServiceDirectory::SocketEventServiceDirectory(runloop::RunLoop& loop, std::string folder,
                                                         SocketEventService::Options options)
    : loop_(loop), folder_(std::move(folder)), options_(options) {}

std::shared_ptr<EventService> SocketEventServiceDirectory::findEventService(const std::string& hidId) {
  std::error_code error;
  // With the error code, a folder that is missing or cannot be opened gives an empty range, so the
  // result is nullptr, not an exception.
  for (const auto& item : std::filesystem::directory_iterator(folder_, error)) {
    const auto identity = driverhost::parseSocketName(item.path().filename().string());
    if (identity && identity->hidId == hidId && item.is_socket(error))
      return std::make_shared<SocketEventService>(loop_, item.path().string(), identity->driverName, options_);
  }
  return nullptr;
}

}  // namespace driverclient
