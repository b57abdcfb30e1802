#pragma once
// The protocol side of a simulated Vextor 2.0 device: takes one request report,
// answers with one response or error report. No I/O and no timing (SimulatedDevice
// carries reports and adds latency, drops and duplicates).
//
// Every device has the root feature (0x0000) at index 0 and the feature set (0x0001)
// at index 1; more features are added as rows of the feature table.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "Simulator/VextorFeature.h"

namespace sim {

class VextorDevice {
 public:
  struct Options {
    uint8_t protocolMajor = 4;   // root function 1, result byte 0
    uint8_t targetSw = 2;        // root function 1, result byte 1
    uint8_t replyReportId = vextor::kLongReportId;
  };

  VextorDevice();
  explicit VextorDevice(Options options);
  // The built-in handlers refer to the device: it stays where it was made.
  VextorDevice(const VextorDevice&) = delete;
  VextorDevice& operator=(const VextorDevice&) = delete;

  // Adds a feature; returns its index.
  uint8_t addFeature(VextorFeature feature);
  const std::vector<VextorFeature>& features() const { return features_; }
  // Index of a feature id, 0 when absent (as the root answers).
  uint8_t indexOf(uint16_t featureId) const;

  // The response to one request report; nullopt for a report that is no Vextor
  // 2.0 request (unknown report id, too short, or not for this device index).
  std::optional<Bytes> handle(std::span<const uint8_t> request) const;

  // Sees each request report first; an answer it gives stands, an empty one being no
  // answer at all (the device stays silent). Set before the device is served (the protocol
  // modes of Simulator/ProtocolModes.h use it); a hook may call the one it replaces.
  using RequestHook = std::function<std::optional<Bytes>(std::span<const uint8_t> request)>;
  void setRequestHook(RequestHook hook) { requestHook_ = std::move(hook); }
  const RequestHook& requestHook() const { return requestHook_; }

  // A response or notification report of the reply size.
  Bytes makeReport(uint8_t featureIndex, uint8_t functionSwid, std::span<const uint8_t> results) const;
  // The error report for a request.
  Bytes makeError(std::span<const uint8_t> request, vextor::Error error) const;

 private:
  void installRoot();
  void installFeatureSet();

  Options options_;
  std::vector<VextorFeature> features_;
  RequestHook requestHook_;
};

}  // namespace sim
