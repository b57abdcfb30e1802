/*
 * Answers request reports from a table of features, where a feature's position is the index the
 * host addresses it by. The constructor installs the root and the feature set first, and further
 * features follow in the order they are added. A request passes the header checks and the optional
 * hook, then is dispatched by feature index and function number; the handler's result becomes
 * either a report or an error report.
 */
#include "Simulator/VextorDevice.h"

#include <algorithm>

namespace sim {

using namespace vextor;

VextorDevice::VextorDevice() : VextorDevice(Options{}) {}

VextorDevice::VextorDevice(Options options) : options_(options) {
  // The root must go in first: it has to sit at index 0, which lookups also use to mean "not
  // found".
  installRoot();
  installFeatureSet();
}

uint8_t VextorDevice::addFeature(VextorFeature feature) {
  features_.push_back(std::move(feature));
  return static_cast<uint8_t>(features_.size() - 1);
}

// Gives the first match when an id was added twice. A result of 0 is either the root or an unknown
// id, so the caller has to tell them apart.
uint8_t VextorDevice::indexOf(uint16_t featureId) const {
  for (size_t i = 0; i < features_.size(); ++i)
    if (features_[i].id == featureId) return static_cast<uint8_t>(i);
  return 0;
}

void VextorDevice::installRoot() {
  VextorFeature root{kFeatureRoot, 0, 0, {}};
  // Function 0, get feature: p0 p1 = feature id -> index, type bits, version.
  root.functions[0] = [this](const FunctionCall& c) -> Answer {
    uint16_t id = static_cast<uint16_t>(c.param(0) << 8 | c.param(1));
    uint8_t index = indexOf(id);
    // Index 0 is a true answer only for the root's own id; for other ids it is sent as three zero
    // bytes.
    if (index == 0 && id != kFeatureRoot) return Bytes{0, 0, 0};
    const auto& f = features_[index];
    return Bytes{index, f.type, f.version};
  };
  // Function 1, protocol version and ping: p2 = ping byte -> protocol, target sw, ping.
  root.functions[1] = [this](const FunctionCall& c) -> Answer {
    return Bytes{options_.protocolMajor, options_.targetSw, c.param(2)};
  };
  addFeature(std::move(root));
}

void VextorDevice::installFeatureSet() {
  VextorFeature set{kFeatureSet, 0, 0, {}};
  // Function 0, get count: the features besides the root.
  set.functions[0] = [this](const FunctionCall&) -> Answer {
    // A device with just the two built-in features answers 1, which is also the highest valid
    // index.
    return Bytes{static_cast<uint8_t>(features_.size() - 1)};
  };
  // Function 1, get feature id: p0 = index -> id high, id low, type bits, version.
  set.functions[1] = [this](const FunctionCall& c) -> Answer {
    size_t index = c.param(0);
    if (index >= features_.size()) return Error::OutOfRange;
    const auto& f = features_[index];
    return Bytes{static_cast<uint8_t>(f.id >> 8), static_cast<uint8_t>(f.id & 0xFF), f.type, f.version};
  };
  addFeature(std::move(set));
}

Bytes VextorDevice::makeReport(uint8_t featureIndex, uint8_t functionSwid, std::span<const uint8_t> results) const {
  Bytes r(reportSize(options_.replyReportId), 0);
  r[kReportId] = options_.replyReportId;
  r[kDeviceIndex] = kDeviceIndexOwnLink;
  r[kFeatureIndex] = featureIndex;
  r[kFunctionSwid] = functionSwid;
  // Results longer than the parameter area are cut, and shorter ones leave the zero fill in place,
  // so the report always has its full size.
  std::copy_n(results.begin(), std::min(results.size(), r.size() - kParams), r.begin() + kParams);
  return r;
}

Bytes VextorDevice::makeError(std::span<const uint8_t> request, Error error) const {
  Bytes r(reportSize(options_.replyReportId), 0);
  r[kReportId] = options_.replyReportId;
  r[kDeviceIndex] = request[kDeviceIndex];
  r[kFeatureIndex] = kErrorMarker;
  // The request's feature index and function byte are returned one place further on, behind the
  // marker, so the host can match the error to its request.
  r[kErrorFeatureIndex] = request[kFeatureIndex];
  r[kErrorFunctionSwid] = request[kFunctionSwid];
  r[kErrorCode] = static_cast<uint8_t>(error);
  return r;
}

std::optional<Bytes> VextorDevice::handle(std::span<const uint8_t> request) const {
  // Checked before the hook, so neither the hook nor the code below reads past a short header.
  if (request.size() < kHeaderSize || reportSize(request[kReportId]) == 0) return std::nullopt;
  if (requestHook_) {
    // The hook has three outcomes: no value continues with normal handling, an empty answer means
    // silence, and anything else is sent as it is. It runs before the device index check, so it
    // also sees requests for other indexes.
    if (auto answer = requestHook_(request)) return answer->empty() ? std::nullopt : answer;
  }
  if (request[kDeviceIndex] != kDeviceIndexOwnLink) return std::nullopt;
  uint8_t index = request[kFeatureIndex];
  if (index >= features_.size()) return makeError(request, Error::InvalidFeatureIndex);
  const auto& feature = features_[index];
  // The parameters are a view into the request, not a copy, so a handler must not keep them after
  // it returns.
  FunctionCall call{functionOf(request[kFunctionSwid]), swidOf(request[kFunctionSwid]), request.subspan(kParams)};
  auto fn = feature.functions.find(call.function);
  if (fn == feature.functions.end()) return makeError(request, Error::InvalidFunctionId);
  Answer answer = fn->second(call);
  if (auto* error = std::get_if<Error>(&answer)) return makeError(request, *error);
  // The function byte goes back as received, software id included, so the host can recognise the
  // answer as its own.
  return makeReport(index, request[kFunctionSwid], std::get<Bytes>(answer));
}

}  // namespace sim
