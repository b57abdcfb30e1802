// A device report of any length and content offered to a request: matching, storing it
// as the response, reading the outcome and fulfilling the promise never read outside the
// report or the command.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "CrossPlatform/vurov/Source/DeviceRequest.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // Byte 0: command length (0..15) and protocol; then the command; the rest is the report.
  size_t command_length = std::min<size_t>(data[0] & 0x0F, size - 1);
  auto protocol = static_cast<vurov::FeatureProtocol>(1 + (data[0] >> 4) % 3);
  std::vector<vurov::Byte> command(data + 1, data + 1 + command_length);
  std::vector<vurov::Byte> report(data + 1 + command_length, data + size);
  std::vector<uint32_t> echo;
  for (size_t i = 0; i < command_length && i < 3; ++i) echo.push_back(command[i] % 24);

  auto request = std::make_shared<vurov::DeviceRequest>(command, vurov::Cached::Yes, echo, protocol,
                                                        vurov::RequestOptions::None);
  request->matches_response(report);
  request->set_response(report);
  request->response_payload();
  request->command_payload();
  request->what();
  request->complete();
  request->start_continuation(request);
  auto answer = request->get_future();
  try {
    answer.get();
  } catch (const vurov::VurovException&) {
  }
  return 0;
}
