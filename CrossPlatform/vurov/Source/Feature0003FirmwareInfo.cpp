#include "CrossPlatform/vurov/Source/Feature0003FirmwareInfo.h"

#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

bool inclusion = false;

constexpr const char* kTag = "Feature0003FirmwareInfo";

using fwinfo_wire::kEntityCountFunction;
using fwinfo_wire::kFwInfoFunction;
using fwinfo_wire::kSerialNumberFunction;

void set_last_error(ErrorCode code) {
  errcode = code;
  errcode_str = nullptr;
  errcode_sys = 0;
}

bool is_active(const IFeature0003FirmwareInfo::GetFwInfoResponse& r) { return r.active; }
bool is_main(const IFeature0003FirmwareInfo::GetFwInfoResponse& r) { return r.type == 0; }

IFeature0003FirmwareInfo::GetFwInfoStringResponse fw_info_string(const IFeature0003FirmwareInfo::GetFwInfoResponse& r,
                                                                  bool append, uint32_t number, uint32_t index,
                                                                  uint32_t version) {
  IFeature0003FirmwareInfo::GetFwInfoStringResponse out{fwinfo_wire::fw_info_text(r, append, number), index, version,
                                                        static_cast<uint32_t>(r.entity)};
  VUROV_TRACE(kTag, 2, "FwInfoString %s", out.fwInfo.c_str());
  return out;
}

}  // namespace

struct Feature0003FirmwareInfo::Search {
  Predicate predicate;
  Cached cached;
  uint32_t count = 0;
  uint32_t index = 0;
};

safe_executor Feature0003FirmwareInfo::weak_job_queue() {
  return internal_job_queue().weakref(std::weak_ptr<Feature>(shared_from_this()));
}

// ---- entity count and one entity ----------------------------------------------------------

future<IFeature0003FirmwareInfo::GetEntityCountResponse> Feature0003FirmwareInfo::GetEntityCount(Cached cached) {
  auto dev = device();
  const uint32_t pid = dev ? dev->pid() : 0;
  auto reply = send(kEntityCountFunction, {}, cached, {}, {}, 0, RequestOptions::None);
  return reply.on(immediate()).then(
      [pid](future<std::vector<Byte>> answered) {
        const std::vector<Byte>& payload = answered.get();
        if (fwinfo_wire::pid_has_no_unit_id(pid)) VUROV_TRACE(kTag, 2, "zeroing unitId for pid 0x%04x", pid);
        const GetEntityCountResponse r = fwinfo_wire::decode_entity_count(payload, pid);
        VUROV_TRACE(kTag, 2,
                    "Feature0003FirmwareInfo::GetEntityCount(*count = %d, *unitId = 0x%08x, *transport = 0x%04x, pid1 "
                    "= 0x%04x, pid2 = 0x%04x, pid3 = 0x%04x, extendedModelId = %d)",
                    r.count, r.unitId, r.transport, r.pid1, r.pid2, r.pid3, r.extendedModelId);
        return r;
      },
      "");
}

future<IFeature0003FirmwareInfo::GetFwInfoResponse> Feature0003FirmwareInfo::GetFwInfo(int entity, Cached cached) {
  VUROV_TRACE(kTag, 2, "getting FW info for entity %d", entity);
  auto reply = send(kFwInfoFunction, {static_cast<Byte>(entity)}, cached, {}, {}, 0, RequestOptions::None);
  return reply.on(immediate()).then(
      [entity](future<std::vector<Byte>> answered) {
        const GetFwInfoResponse r = fwinfo_wire::decode_fw_info_record(answered.get(), entity);
        VUROV_TRACE(kTag, 2,
                    "Feature0003FirmwareInfo::GetFwInfo(entity = %d, *type = %d, *prefix = %s, *version = %s, *build = "
                    "%s, *active = %d, *extra_data)",
                    r.entity, r.type, r.prefix.c_str(), r.version.c_str(), r.build.c_str(), r.active ? 1 : 0);
        return r;
      },
      "");
}

bool Feature0003FirmwareInfo::GetEntityCount(uint32_t* count, uint32_t* unitId, uint32_t* transport, uint32_t* pid1,
                                             uint32_t* pid2, uint32_t* pid3, uint32_t* extendedModelId,
                                             Cached cached) {
  clear_last_error();
  const GetEntityCountResponse r = get_and_catch(GetEntityCount(cached));
  if (errcode != ErrorCode::Success) return false;
  if (count) *count = r.count;
  if (unitId) *unitId = r.unitId;
  if (transport) *transport = r.transport;
  if (pid1) *pid1 = r.pid1;
  if (pid2) *pid2 = r.pid2;
  if (pid3) *pid3 = r.pid3;
  if (extendedModelId) *extendedModelId = r.extendedModelId;
  return true;
}

bool Feature0003FirmwareInfo::GetFwInfo(int entity, int* fwType, std::string* prefix, uint16_t* bcdVersion,
                                        uint16_t* bcdBuild, uint32_t* rdnf, std::vector<Byte>* extra_data,
                                        Cached cached) {
  std::vector<Byte> payload;
  if (!sendFeatureCommand(kFwInfoFunction, {static_cast<Byte>(entity)}, payload, cached)) return false;
  if (payload.size() < fwinfo_wire::kAnswerSize) {
    set_last_error(ErrorCode::CommandResponseTooShort);
    return false;
  }
  DecodeFwInfo(payload, fwType, prefix, bcdVersion, bcdBuild, rdnf, extra_data);
  VUROV_TRACE(kTag, 2,
              "Feature0003FirmwareInfo::GetFwInfo(entity = %d, *fwType = %d, *prefix = %s, *bcdVersion = 0x%04x, "
              "*bcdBuild = 0x%04x, *rdnf = %d, *extra_data)",
              entity, fwType ? *fwType : 0, prefix ? prefix->c_str() : "", bcdVersion ? *bcdVersion : 0,
              bcdBuild ? *bcdBuild : 0, rdnf ? *rdnf : 0);
  return true;
}

bool Feature0003FirmwareInfo::GetFwInfo(int entity, int* fwType, std::string* prefix, std::string* version,
                                        std::string* build, uint32_t* rdnf, std::vector<Byte>* extra_data,
                                        Cached cached) {
  uint16_t bcdVersion = 0, bcdBuild = 0;
  IFeature0003FirmwareInfo& self = *this;  // through the virtual slot
  const bool ok = self.GetFwInfo(entity, fwType, prefix, &bcdVersion, &bcdBuild, rdnf, extra_data, cached);
  if (ok) {
    if (version) *version = fwinfo_wire::to_hex(bcdVersion, 4);
    if (build) *build = fwinfo_wire::to_hex(bcdBuild, 4);
  }
  VUROV_TRACE(kTag, 2,
              "Feature0003FirmwareInfo::GetFwInfo(entity = %d, *fwType = %d, *prefix = %s, *version = %s, *build = "
              "%s, *rdnf = %d, *extra_data)",
              entity, fwType ? *fwType : 0, prefix ? prefix->c_str() : "", version ? version->c_str() : "",
              build ? build->c_str() : "", rdnf ? *rdnf : 0);
  return ok;
}

// ---- search -------------------------------------------------------------------------------

future<IFeature0003FirmwareInfo::GetFwInfoResponse> Feature0003FirmwareInfo::FindFwInfo(Predicate predicate,
                                                                                       Cached cached,
                                                                                       uint32_t count) {
  VUROV_TRACE(kTag, 2, "starting");
  std::weak_ptr<Feature> weak = shared_from_this();
  future<uint32_t> counted = make_ready_future(count);
  if (count == 0) {
    counted.ignore();
    IFeature0003FirmwareInfo& self = *this;
    counted = self.GetEntityCount(cached).on(internal_job_queue()).then(
        [](future<GetEntityCountResponse> answered) { return answered.get().count; }, "");
  }
  auto search = std::make_shared<Search>(Search{predicate, cached, 0, 0});
  return counted.on(immediate().weakref(weak)).then(
      [weak, search](future<uint32_t> answered) -> future<GetFwInfoResponse> {
        search->count = answered.get();
        VUROV_TRACE(kTag, 2, "FindFwInfo there are %d FW entities", search->count);
        if (search->count == 0) {
          VUROV_TRACE(kTag, 2, "FindFwInfo did not find a matching FW entity");
          throw VurovExceptionFailure();
        }
        auto self = std::static_pointer_cast<Feature0003FirmwareInfo>(weak.lock());
        IFeature0003FirmwareInfo& calls = *self;
        return self->search_step(search, calls.GetFwInfo(0, search->cached));
      },
      "find matching fw entity");
}

future<IFeature0003FirmwareInfo::GetFwInfoResponse> Feature0003FirmwareInfo::search_step(
    std::shared_ptr<Search> search, future<GetFwInfoResponse> entity) {
  std::weak_ptr<Feature> weak = shared_from_this();
  return entity.on(weak_job_queue()).then(
      [weak, search](future<GetFwInfoResponse> answered) -> future<GetFwInfoResponse> {
        const GetFwInfoResponse record = answered.get();
        if (search->predicate(record)) {
          VUROV_TRACE(kTag, 2, "FindFwInfo FW entity at index %d matched", search->index);
          VUROV_TRACE(kTag, 2, "FindFwInfo found a matching FW entity");
          return make_ready_future(record);
        }
        VUROV_TRACE(kTag, 2, "FindFwInfo FW entity at index %d did not match", search->index);
        if (++search->index < search->count) {
          auto self = std::static_pointer_cast<Feature0003FirmwareInfo>(weak.lock());
          IFeature0003FirmwareInfo& calls = *self;
          return self->search_step(search, calls.GetFwInfo(static_cast<int>(search->index), search->cached));
        }
        VUROV_TRACE(kTag, 2, "FindFwInfo did not find a matching FW entity");
        throw VurovExceptionFailure();
      },
      "recursive loop to find matching FW entity");
}

IFeature0003FirmwareInfo::GetFwInfoStringResponse Feature0003FirmwareInfo::FwInfoString(
    const GetFwInfoResponse& response, bool append, uint32_t number) {
  return fw_info_string(response, append, number, feature_index(), version());
}

// ---- firmware information text --------------------------------------------------------------

future<IFeature0003FirmwareInfo::GetFwInfoStringResponse> Feature0003FirmwareInfo::GetFwInfoString() {
  const uint32_t index = feature_index();
  const uint32_t featureVersion = version();
  IFeature0003FirmwareInfo& calls = *this;
  if (featureVersion == 0) {
    VUROV_TRACE(kTag, 2, "version is 0");
    return calls.GetFwInfo(0, Cached::Yes).on(immediate()).then(
        [index](future<GetFwInfoResponse> answered) {
          VUROV_TRACE(kTag, 2, "got active fwinfo (version 0)");
          auto out = fw_info_string(answered.get(), false, 0, index, 0);
          VUROV_TRACE(kTag, 2, "got active fwinfo, string is %s", out.fwInfo.c_str());
          return out;
        },
        "format fwinfo into string");
  }
  std::weak_ptr<Feature> weak = shared_from_this();
  return calls.GetEntityCount(Cached::Yes).on(weak_job_queue()).then(
      [weak, index, featureVersion](future<GetEntityCountResponse> answered) -> future<GetFwInfoStringResponse> {
        const GetEntityCountResponse counts = answered.get();
        const uint32_t unit = counts.unitId;
        auto self = std::static_pointer_cast<Feature0003FirmwareInfo>(weak.lock());
        return self->FindFwInfo(is_active, Cached::Yes, counts.count)
            .on(self->weak_job_queue())
            .then(
                [weak, unit, index, featureVersion](future<GetFwInfoResponse> found) -> future<GetFwInfoStringResponse> {
                  try {
                    const GetFwInfoResponse record = found.get();
                    VUROV_TRACE(kTag, 2, "got active fwinfo");
                    auto out = fw_info_string(record, true, unit, index, featureVersion);
                    VUROV_TRACE(kTag, 2, "got active fwinfo (found active entity %d), string is %s", out.entity,
                                out.fwInfo.c_str());
                    return make_ready_future(out);
                  } catch (const VurovExceptionFailure&) {
                  }
                  auto self = std::static_pointer_cast<Feature0003FirmwareInfo>(weak.lock());
                  IFeature0003FirmwareInfo& calls = *self;
                  return calls.GetFwInfo(0, Cached::Yes).on(immediate()).then(
                      [unit, index, featureVersion](future<GetFwInfoResponse> entity0) {
                        const GetFwInfoResponse record = entity0.get();
                        VUROV_TRACE(kTag, 2, "got active fwinfo");
                        auto out = fw_info_string(record, true, unit, index, featureVersion);
                        VUROV_TRACE(kTag, 1, "got active fwinfo (non active entity 0), string is %s",
                                    out.fwInfo.c_str());
                        return out;
                      },
                      "");
                },
                "");
      },
      "");
}

template <class Pick>
bool Feature0003FirmwareInfo::scan_entities(uint32_t count, Pick pick) {
  for (uint32_t entity = 0; entity < count; ++entity) {
    if (pick(static_cast<int>(entity))) return true;
  }
  return false;
}

std::string Feature0003FirmwareInfo::GetFwInfoString(uint32_t* featureIndex, uint32_t* featureVersion,
                                                     uint32_t* entity) {
  if (featureIndex) *featureIndex = feature_index();
  if (featureVersion) *featureVersion = version();
  IFeature0003FirmwareInfo& calls = *this;
  int type = 0;
  std::string prefix, versionText, build;
  uint32_t rdnf = 0;
  auto text_of = [&] { return std::to_string(type) + prefix + versionText + build; };
  if (version() == 0) {
    if (!calls.GetFwInfo(0, &type, &prefix, &versionText, &build, &rdnf, nullptr, Cached::Yes)) return {};
    const std::string text = text_of();
    VUROV_TRACE(kTag, 2, "GetFwInfoString returning %s", text.c_str());
    if (entity) *entity = 0;
    return text;
  }
  uint32_t count = 0, unitId = 0;
  if (!calls.GetEntityCount(&count, &unitId, nullptr, nullptr, nullptr, nullptr, nullptr, Cached::Yes)) return {};
  std::string text;
  uint32_t chosen = 0;
  const bool found = scan_entities(count, [&](int index) {
    if (!calls.GetFwInfo(index, &type, &prefix, &versionText, &build, &rdnf, nullptr, Cached::Yes)) return false;
    if ((rdnf & 0x01) == 0) return false;
    chosen = static_cast<uint32_t>(index);
    return true;
  });
  if (!found) {
    if (!calls.GetFwInfo(0, &type, &prefix, &versionText, &build, &rdnf, nullptr, Cached::Yes)) return {};
    chosen = 0;
  }
  text = text_of() + fwinfo_wire::to_hex(unitId, 8);
  VUROV_TRACE(kTag, 2, "GetFwInfoString returning %s", text.c_str());
  if (entity) *entity = chosen;
  return text;
}

// ---- formatted versions ---------------------------------------------------------------------

future<IFeature0003FirmwareInfo::GetFwFormattedVersionResponse> Feature0003FirmwareInfo::GetFwFormattedVersion() {
  return FindFwInfo(is_main, Cached::Yes, 0).on(weak_job_queue()).then(
      [](future<GetFwInfoResponse> found) {
        const GetFwInfoResponse r = found.get();
        return GetFwFormattedVersionResponse{fwversion::formatted_version(r.prefix, r.bcdVersion, r.bcdBuild)};
      },
      "find main FW entity");
}

bool Feature0003FirmwareInfo::GetFwFormattedVersion(std::string* formattedVersion) {
  if (!formattedVersion) return false;
  IFeature0003FirmwareInfo& calls = *this;
  uint32_t count = 0;
  if (!calls.GetEntityCount(&count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Cached::Yes) || count == 0) {
    return false;
  }
  for (uint32_t entity = 0; entity < count; ++entity) {
    int type = 0;
    std::string prefix;
    uint16_t bcdVersion = 0, bcdBuild = 0;
    if (!calls.GetFwInfo(static_cast<int>(entity), &type, &prefix, &bcdVersion, &bcdBuild, nullptr, nullptr,
                         Cached::Yes)) {
      return false;
    }
    if (type == 0) {
      *formattedVersion = fwversion::formatted_version(prefix, bcdVersion, bcdBuild);
      return true;
    }
  }
  return false;
}

bool Feature0003FirmwareInfo::GetFwFormattedVersion(firmwareType wanted, std::string* formattedVersion,
                                                    uint16_t* build, uint16_t* version, uint32_t* rdnf) {
  if (!formattedVersion) return false;
  IFeature0003FirmwareInfo& calls = *this;
  uint32_t count = 0;
  if (!calls.GetEntityCount(&count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Cached::Yes) || count == 0) {
    return false;
  }
  for (uint32_t entity = 0; entity < count; ++entity) {
    std::string prefix;
    uint16_t bcdVersion = 0, bcdBuild = 0;
    uint32_t flags = 0;
    if (!calls.GetFwInfo(static_cast<int>(entity), nullptr, &prefix, &bcdVersion, &bcdBuild, &flags, nullptr,
                         Cached::Yes)) {
      return false;
    }
    if (!fwversion::prefix_matches(wanted, prefix)) continue;
    *formattedVersion = fwversion::formatted_version(prefix, bcdVersion, bcdBuild);
    if (build) *build = fwversion::convertToBCDIfNeeded(bcdBuild);
    if (version) *version = fwversion::convertToBCDIfNeeded(bcdVersion);
    if (rdnf) *rdnf = flags;
    return true;
  }
  return false;
}

bool Feature0003FirmwareInfo::GetFwVersionInfo(int fwType, std::string* prefix, uint16_t* bcdVersion,
                                               uint16_t* bcdBuild, uint32_t* rdnf, std::vector<Byte>* extra_data) {
  IFeature0003FirmwareInfo& calls = *this;
  uint32_t count = 0;
  if (!calls.GetEntityCount(&count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Cached::Yes) || count == 0) {
    return false;
  }
  for (uint32_t entity = 0; entity < count; ++entity) {
    int type = 0;
    if (!calls.GetFwInfo(static_cast<int>(entity), &type, prefix, bcdVersion, bcdBuild, rdnf, extra_data,
                         Cached::Yes)) {
      return false;
    }
    if (type == fwType) return true;
  }
  return false;
}

// ---- model ids and serial number ----------------------------------------------------------

future<IFeature0003FirmwareInfo::GetModelIdResponse> Feature0003FirmwareInfo::GetModelId() {
  std::weak_ptr<Feature> weak = shared_from_this();
  IFeature0003FirmwareInfo& calls = *this;
  return calls.GetEntityCount(Cached::Yes).on(weak_job_queue()).then(
      [weak](future<GetEntityCountResponse> answered) {
        const GetEntityCountResponse r = answered.get();
        auto model = fwversion::model_id(r.transport, r.pid1);
        if (!model) {
          auto dev = weak.lock()->device();
          if (!dev) throw VurovException::capture();
          model = dev->pid();
        }
        VUROV_TRACE(kTag, 2, "Feature0003FirmwareInfo::GetModelId(*model = %x)", *model);
        return GetModelIdResponse{*model};
      },
      "build model id");
}

bool Feature0003FirmwareInfo::GetModelId(uint32_t* modelId) {
  IFeature0003FirmwareInfo& calls = *this;
  uint32_t transport = 0, pid1 = 0;
  if (!calls.GetEntityCount(nullptr, nullptr, &transport, &pid1, nullptr, nullptr, nullptr, Cached::Yes)) return false;
  if (!modelId) return true;
  auto model = fwversion::model_id(transport, pid1);
  if (!model) {
    auto dev = device();
    if (!dev) return false;
    model = dev->pid();
  }
  *modelId = *model;
  VUROV_TRACE(kTag, 2, "Feature0003FirmwareInfo::GetModelId(*model = %x)", *model);
  return true;
}

future<IFeature0003FirmwareInfo::GetExtendedModelIdResponse> Feature0003FirmwareInfo::GetExtendedModelId() {
  IFeature0003FirmwareInfo& calls = *this;
  return calls.GetEntityCount(Cached::Yes).on(weak_job_queue()).then(
      [](future<GetEntityCountResponse> answered) {
        const uint32_t extended = answered.get().extendedModelId;
        VUROV_TRACE(kTag, 2, "Feature0003FirmwareInfo::GetExtendedModelId(*extendedModelId = %x)", extended);
        return GetExtendedModelIdResponse{extended};
      },
      "extract extended model id");
}

bool Feature0003FirmwareInfo::GetExtendedModelId(uint32_t* extendedModelId, Cached cached) {
  IFeature0003FirmwareInfo& calls = *this;
  uint32_t extended = 0;
  if (!calls.GetEntityCount(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &extended, cached)) return false;
  if (extendedModelId) *extendedModelId = extended;
  VUROV_TRACE(kTag, 2, "Feature0003FirmwareInfo::GetExtendedModelId(*extendedModelId = %x)", extended);
  return true;
}

future<IFeature0003FirmwareInfo::GetDeviceSerialNumberResponse> Feature0003FirmwareInfo::GetDeviceSerialNumber(
    Cached cached) {
  auto reply = send(kSerialNumberFunction, {}, cached, {}, {}, 0, RequestOptions::None);
  return reply.on(immediate()).then(
      [](future<std::vector<Byte>> answered) {
        std::vector<Byte> payload;
        try {
          payload = answered.get();
        } catch (const VurovExceptionVxr20InvalidFunctionId&) {
          throw VurovExceptionVxr20InvalidFunctionId();
        }
        payload.resize(std::max(payload.size(), fwinfo_wire::kAnswerSize), 0);
        GetDeviceSerialNumberResponse r{fwversion::decodeSerialNumber(payload),
                                        std::vector<Byte>(payload.begin(), payload.begin() + 12)};
        VUROV_TRACE(kTag, 2, "Feature0003FirmwareInfo::GetDeviceSerialNumber(*serialNumber = %s)",
                    r.serialNumber.c_str());
        return r;
      },
      "");
}

bool Feature0003FirmwareInfo::GetDeviceSerialNumber(std::string* serialNumber, std::vector<Byte>* serialNumberBytes,
                                                    Cached cached) {
  std::vector<Byte> payload;
  if (!sendFeatureCommand(kSerialNumberFunction, {}, payload, cached)) return false;
  if (payload.size() < fwinfo_wire::kSerialNumberSize) {
    set_last_error(ErrorCode::CommandResponseTooShort);
    return false;
  }
  const std::string text = fwversion::decodeSerialNumber(payload);
  if (serialNumber) *serialNumber = text;
  if (serialNumberBytes) {
    serialNumberBytes->insert(serialNumberBytes->end(), payload.begin(), payload.begin() + 12);
  }
  VUROV_TRACE(kTag, 2, "Feature0003FirmwareInfo::GetDeviceSerialNumber(serial number = %s)", text.c_str());
  return true;
}

IFeatureForceInclusion0003::IFeatureForceInclusion0003() {
  if (!inclusion) inclusion = true;
}

namespace {

[[maybe_unused]] const bool registered = [] {
  inclusion = true;
  Feature::FeatureFactory::register_feature(typeid(IFeature0003FirmwareInfo), 0x0003,
                                            &vurov::FeatureCreator<Feature0003FirmwareInfo>::create_feature,
                                            FeatureProtocol::Vxr20);
  return true;
}();

}  // namespace
}  // namespace vurov
