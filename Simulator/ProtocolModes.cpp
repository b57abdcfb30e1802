#include "Simulator/ProtocolModes.h"

#include <algorithm>

namespace sim {

using namespace vextor;

Bytes makeVxr10Error(std::span<const uint8_t> request, uint8_t code) {
  Bytes r(kShortReportSize, 0);
  r[kReportId] = kShortReportId;
  r[kDeviceIndex] = request.size() > kDeviceIndex ? request[kDeviceIndex] : 0;
  r[kFeatureIndex] = kVxr10ErrorMarker;
  r[kErrorFeatureIndex] = request.size() > kFeatureIndex ? request[kFeatureIndex] : 0;
  r[kErrorFunctionSwid] = request.size() > kFunctionSwid ? request[kFunctionSwid] : 0;
  r[kErrorCode] = code;
  return r;
}

void usePellarProtocol(VextorDevice& device, unsigned batchSize) {
  const unsigned batch = std::max(1u, batchSize);
  device.setRequestHook([&device, batch](std::span<const uint8_t> request) -> std::optional<Bytes> {
    if (request[kFeatureIndex] != device.indexOf(kFeatureSet)) return std::nullopt;
    const auto& features = device.features();
    const uint8_t functionSwid = request[kFunctionSwid];
    if (functionOf(functionSwid) == 0) {
      const uint8_t count[] = {static_cast<uint8_t>(features.size())};
      return device.makeReport(request[kFeatureIndex], functionSwid, count);
    }
    if (functionOf(functionSwid) != 1) return std::nullopt;
    const size_t first = request.size() > kParams ? request[kParams] : 0;
    if (first >= features.size()) return device.makeError(request, Error::OutOfRange);
    // As many records as the reply report holds.
    const size_t room = (device.makeReport(0, 0, {}).size() - kParams - 1) / 4;
    Bytes results{0};
    for (size_t i = first; i < features.size() && i < first + std::min<size_t>(batch, room); ++i) {
      const auto& f = features[i];
      results.insert(results.end(), {static_cast<uint8_t>(f.id >> 8), static_cast<uint8_t>(f.id), f.type, f.version});
      ++results[0];
    }
    return device.makeReport(request[kFeatureIndex], functionSwid, results);
  });
}

void useVextor10Only(VextorDevice& device) {
  device.setRequestHook([](std::span<const uint8_t> request) -> std::optional<Bytes> {
    return makeVxr10Error(request, kVxr10InvalidSubid);
  });
}

}  // namespace sim
