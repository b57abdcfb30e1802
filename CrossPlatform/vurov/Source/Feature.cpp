#include "CrossPlatform/vurov/Source/Feature.h"

#include <algorithm>

// The feature base always brings the firmware-information feature along.
#include "CrossPlatform/vurov/Source/Feature0003FirmwareInfo.h"

#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VextorReport.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

void set_last_error(ErrorCode code, const char* text = nullptr) {
  errcode = code;
  errcode_str = text;
  errcode_sys = 0;
}

const char* protocol_name(FeatureProtocol protocol) { return feature_protocol_name(protocol); }

// Where the payload of an answer ends: the device layer reads every report as if it were
// zero-extended, so the report id tells how many bytes the device really sent.
size_t payload_end(const std::vector<Byte>& reply) {
  size_t sent = reply.size();
  switch (reply[vextor::kReportId]) {
    case vextor::kShortReportId: sent = vextor::kShortReportSize; break;
    case vextor::kLongReportId: sent = vextor::kLongReportSize; break;
    default: break;
  }
  return std::min(sent, reply.size());
}

}  // namespace

Feature::Feature(int id, Byte index, std::weak_ptr<IDevice> device, FeatureProtocol protocol)
    : id_(id), index_(index), device_(std::move(device)), protocol_(protocol) {
  VUROV_TRACE("Feature", 2, "feature protocol for feature 0x%04x set to %s", id_, protocol_name(protocol_));
  auto locked = device_.lock();
  if (!locked) {
    VUROV_TRACE("Feature", 0, "could not lock device");
    return;
  }
  share_internal_job_queue(locked->internal_job_queue());
  pid_ = locked->pid();
}

std::shared_ptr<IDevice> Feature::device() {
  auto locked = device_.lock();
  if (!locked) set_last_error(ErrorCode::DeviceRemoved);
  return locked;
}

std::shared_ptr<IFeature> Feature::as_ifeature() { return shared_from_this(); }

bool Feature::build_request(int function, const std::vector<Byte>& params, std::vector<Byte>& command,
                            std::shared_ptr<IDevice>* locked) {
  auto dev = device_.lock();
  if (!dev) {
    set_last_error(ErrorCode::DeviceRemoved);
    return false;
  }
  command = vextor::build_feature_request(index_, static_cast<unsigned>(function), dev->swid(), params);
  if (locked) *locked = std::move(dev);
  return true;
}

bool Feature::createFeatureCommand(int function, const std::vector<Byte>& params, std::vector<Byte>& command) {
  std::vector<Byte> built;
  if (!build_request(function, params, built)) return false;
  command = std::move(built);
  return true;
}

bool Feature::send_blocking(const char* what, int function, const std::vector<Byte>& params,
                            std::vector<Byte>& response, Cached cached, const std::vector<uint32_t>& match,
                            bool pad_to_entry_size) {
  VUROV_TRACE("Feature", 2, "Feature id 0x%04x %s", id_, what);
  std::vector<Byte> request;
  std::shared_ptr<IDevice> dev;
  if (!build_request(function, params, request, &dev)) return false;
  std::vector<Byte> reply;
  if (!dev->sendSynchronousCommand(request, reply, cached, match)) return false;
  if (reply.size() <= 6) {
    set_last_error(ErrorCode::CommandResponseTooShort);
    return false;
  }
  const Byte function_swid = static_cast<Byte>((function << 4) | dev->swid());
  if (reply[vextor::kFeatureIndex] != request[vextor::kFeatureIndex] || reply[vextor::kFunctionSwid] != function_swid) {
    set_last_error(ErrorCode::Failure, "response does not match command");
    return false;
  }
  const size_t entry_size = response.size();
  response.assign(reply.begin() + vextor::kParams, reply.begin() + payload_end(reply));
  if (pad_to_entry_size && response.size() < entry_size) response.resize(entry_size, 0);
  return true;
}

bool Feature::sendFeatureCommand(int function, const std::vector<Byte>& params, std::vector<Byte>& response,
                                 Cached cached) {
  return send_blocking("sending command", function, params, response, cached, {}, true);
}

bool Feature::sendFeatureCommandWithMatch(int function, const std::vector<Byte>& params, std::vector<Byte>& response,
                                          Cached cached, const std::vector<uint32_t>& match) {
  return send_blocking("sending command with match", function, params, response, cached, match, false);
}

future<void> Feature::sendFeatureCommandNoReply(int function, const std::vector<Byte>& params) {
  VUROV_TRACE("Feature", 2, "Feature id 0x%04x sending command not expecting reply", id_);
  std::vector<Byte> request;
  std::shared_ptr<IDevice> dev;
  if (!build_request(function, params, request, &dev)) {
    return make_exceptional_future<void>(std::make_exception_ptr(VurovException::capture()));
  }
  return dev->sendCommandNoReply(request);
}

future<std::vector<Byte>> Feature::send(int function, const std::vector<Byte>& params, Cached cached,
                                        MergeFunction merge, const std::vector<uint32_t>& match, int priority,
                                        RequestOptions options) {
  VUROV_TRACE("Feature", 2, "-api- pid=0x%04x, feature index 0x%02x (id 0x%04x), sending command 0x%01x", pid_,
              index_, id_, function);
  std::vector<Byte> request;
  std::shared_ptr<IDevice> dev;
  if (!build_request(function, params, request, &dev)) {
    return make_exceptional_future<std::vector<Byte>>(VurovExceptionDeviceRemoved());
  }
  auto reply = dev->send(request, cached, match, std::move(merge), priority, options);
  return reply.on(immediate()).then(
      [](future<std::vector<Byte>> answered) {
        const std::vector<Byte>& bytes = answered.get();
        return vextor::payload_of(bytes);
      },
      "extract feature payload from device response");
}

void Feature::processFeatureReport(int function, const std::vector<Byte>& payload) {
  produce([function, payload](IIFeature::FeatureReport* s) { s->onFeatureReport(function, payload); },
          "Feature::FeatureReport::onFeatureReport");
  onFeatureReport(function, payload);
}

void Feature::processUnexpectedResponse(unsigned function, unsigned swid, const std::vector<Byte>& payload) {
  produce([function, swid, payload](IIFeature::FeatureReport* s) { s->onUnexpectedResponse(function, swid, payload); },
          "Feature::FeatureReport::onUnexpectedResponse");
  VUROV_TRACE("Feature", 2, "Feature id 0x%04x received unexpected response", id_);
  onUnexpectedResponse(function, swid, payload);
}

bool Feature::set_configured() {
  VUROV_TRACE("Feature", 2, "Feature id 0x%04x called set_configured", id_);
  if (configured_) return true;
  VUROV_TRACE("Feature", 2, "Changing device state to configured");
  auto dev = device();
  if (!dev) return false;
  const bool result = dev->set_configured(shared_from_this());
  configured_ = dev->configured();
  return result;
}

void Feature::set_feature_protocol(FeatureProtocol protocol) {
  protocol_ = protocol;
  VUROV_TRACE("Feature", 2, "feature protocol for feature 0x%04x updated to %s", id_, protocol_name(protocol));
}

void Feature::set_table_entry(bool obsolete, bool sw_hidden, bool eng_hidden, uint32_t version) {
  obsolete_ = obsolete;
  sw_hidden_ = sw_hidden;
  eng_hidden_ = eng_hidden;
  version_ = version;
}

std::shared_ptr<Feature> Feature::create_feature(int id, Byte index, std::shared_ptr<IDevice> device,
                                                 FeatureProtocol protocol) {
  const uint32_t pid = device ? device->pid() : 0;
  if (auto made = FeatureFactory::create(id, index, device, protocol)) {
    [[maybe_unused]] const Feature& created = *made;
    VUROV_TRACE("Feature", 2, "for pid 0x%04x index %d feature id 0x%04x protocol %s found type %s", pid, index, id,
                protocol_name(protocol), typeid(created).name());
    return made;
  }
  VUROV_TRACE("Feature", 2,
              "for pid 0x%04x index %d feature id 0x%04x protocol %s could not find registered type, creating "
              "generic feature",
              pid, index, id, protocol_name(protocol));
  return std::make_shared<Feature>(id, index, std::weak_ptr<IDevice>(device), protocol);
}

int Feature::id_from_type(FeatureProtocol protocol, std::type_index type) {
  return FeatureFactory::id_from_type(protocol, type);
}

// ---- factory ----------------------------------------------------------------------------

namespace {

// The feature classes registered so far.
struct FeatureClasses {
  std::mutex mutex;
  std::map<FeatureProtocol, std::map<int, Feature::FeatureCreator>> creators;
  std::map<FeatureProtocol, std::map<std::type_index, int>> ids;
};

FeatureClasses& featureClasses() {
  static FeatureClasses classes;
  return classes;
}

}  // namespace

void Feature::FeatureFactory::register_feature(const std::type_info& type, int id, FeatureCreator creator,
                                               FeatureProtocol protocol) {
  VUROV_TRACE("Feature", 2, "registering feature id 0x%04x protocol %s with type %s", id, protocol_name(protocol),
              type.name());
  FeatureClasses& classes = featureClasses();
  std::lock_guard lock(classes.mutex);
  classes.creators[protocol].emplace(id, creator);
  classes.ids[protocol].emplace(std::type_index(type), id);
}

std::shared_ptr<Feature> Feature::FeatureFactory::create(int id, int index, std::shared_ptr<IDevice> device,
                                                         FeatureProtocol protocol) {
  FeatureClasses& classes = featureClasses();
  FeatureCreator creator = nullptr;
  {
    std::lock_guard lock(classes.mutex);
    auto byProtocol = classes.creators.find(protocol);
    if (byProtocol == classes.creators.end()) return nullptr;
    auto found = byProtocol->second.find(id);
    if (found == byProtocol->second.end()) return nullptr;
    creator = found->second;
  }
  return creator(id, static_cast<Byte>(index), std::weak_ptr<IDevice>(device), protocol);
}

int Feature::FeatureFactory::id_from_type(FeatureProtocol protocol, std::type_index type) {
  FeatureClasses& classes = featureClasses();
  {
    std::lock_guard lock(classes.mutex);
    auto byProtocol = classes.ids.find(protocol);
    if (byProtocol != classes.ids.end()) {
      auto found = byProtocol->second.find(type);
      if (found != byProtocol->second.end()) return found->second;
    }
  }
  VUROV_TRACE("Feature", 2, "could not find feature with protocol %s and type %s", protocol_name(protocol),
              type.name());
  throw VurovExceptionFeatureNotPresent();
}

}  // namespace vurov
