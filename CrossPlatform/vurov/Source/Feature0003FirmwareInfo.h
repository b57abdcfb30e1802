#pragma once
// Firmware information (0x0003): the device's firmware entities (type, name prefix, BCD
// version and build, which one runs), the firmware information text that identifies the
// running firmware, the formatted version of the main firmware, the model ids and the
// serial number.

#include <string>

#include "CrossPlatform/vurov/Source/Feature.h"
#include "CrossPlatform/vurov/Source/FirmwareInfoWire.h"
#include "CrossPlatform/vurov/Source/FirmwareVersionText.h"

namespace vurov {

class IFeature0003FirmwareInfo {
 public:
  using GetEntityCountResponse = fwinfo_wire::GetEntityCountResponse;
  using GetFwInfoResponse = fwinfo_wire::GetFwInfoResponse;
  using GetFwInfoStringResponse = fwinfo_wire::GetFwInfoStringResponse;
  struct GetFwFormattedVersionResponse {
    std::string formattedVersion;
  };
  struct GetModelIdResponse {
    uint32_t modelId = 0;
  };
  struct GetExtendedModelIdResponse {
    uint32_t extendedModelId = 0;
  };
  struct GetDeviceSerialNumberResponse {
    std::string serialNumber;
    std::vector<Byte> serialNumberBytes;
  };

  virtual ~IFeature0003FirmwareInfo() = default;
  virtual future<GetEntityCountResponse> GetEntityCount(Cached cached) = 0;
  virtual future<GetFwInfoResponse> GetFwInfo(int entity, Cached cached) = 0;
  virtual future<GetFwInfoStringResponse> GetFwInfoString() = 0;
  virtual future<GetFwFormattedVersionResponse> GetFwFormattedVersion() = 0;
  virtual future<GetModelIdResponse> GetModelId() = 0;
  virtual future<GetExtendedModelIdResponse> GetExtendedModelId() = 0;
  virtual future<GetDeviceSerialNumberResponse> GetDeviceSerialNumber(Cached cached) = 0;
  virtual bool GetEntityCount(uint32_t* count, uint32_t* unitId, uint32_t* transport, uint32_t* pid1, uint32_t* pid2,
                              uint32_t* pid3, uint32_t* extendedModelId, Cached cached) = 0;
  virtual bool GetFwInfo(int entity, int* fwType, std::string* prefix, uint16_t* bcdVersion, uint16_t* bcdBuild,
                         uint32_t* rdnf, std::vector<Byte>* extra_data, Cached cached) = 0;
  virtual bool GetFwInfo(int entity, int* fwType, std::string* prefix, std::string* version, std::string* build,
                         uint32_t* rdnf, std::vector<Byte>* extra_data, Cached cached) = 0;
  virtual std::string GetFwInfoString(uint32_t* featureIndex, uint32_t* featureVersion, uint32_t* entity) = 0;
  virtual bool GetFwFormattedVersion(std::string* formattedVersion) = 0;
  virtual bool GetFwFormattedVersion(firmwareType type, std::string* formattedVersion, uint16_t* build,
                                     uint16_t* version, uint32_t* rdnf) = 0;
  virtual bool GetFwVersionInfo(int fwType, std::string* prefix, uint16_t* bcdVersion, uint16_t* bcdBuild,
                                uint32_t* rdnf, std::vector<Byte>* extra_data) = 0;
  virtual bool GetModelId(uint32_t* modelId) = 0;
  virtual bool GetExtendedModelId(uint32_t* extendedModelId, Cached cached) = 0;
  virtual bool GetDeviceSerialNumber(std::string* serialNumber, std::vector<Byte>* serialNumberBytes,
                                     Cached cached) = 0;
};

class Feature0003FirmwareInfo : public Feature,
                                public vurov::FeatureCreator<Feature0003FirmwareInfo>,
                                public IFeature0003FirmwareInfo {
 public:
  using Feature::Feature;
  using Predicate = bool (*)(const GetFwInfoResponse&);

  future<GetEntityCountResponse> GetEntityCount(Cached cached) override;
  future<GetFwInfoResponse> GetFwInfo(int entity, Cached cached) override;
  future<GetFwInfoStringResponse> GetFwInfoString() override;
  future<GetFwFormattedVersionResponse> GetFwFormattedVersion() override;
  future<GetModelIdResponse> GetModelId() override;
  future<GetExtendedModelIdResponse> GetExtendedModelId() override;
  future<GetDeviceSerialNumberResponse> GetDeviceSerialNumber(Cached cached) override;
  bool GetEntityCount(uint32_t* count, uint32_t* unitId, uint32_t* transport, uint32_t* pid1, uint32_t* pid2,
                      uint32_t* pid3, uint32_t* extendedModelId, Cached cached) override;
  bool GetFwInfo(int entity, int* fwType, std::string* prefix, uint16_t* bcdVersion, uint16_t* bcdBuild,
                 uint32_t* rdnf, std::vector<Byte>* extra_data, Cached cached) override;
  bool GetFwInfo(int entity, int* fwType, std::string* prefix, std::string* version, std::string* build,
                 uint32_t* rdnf, std::vector<Byte>* extra_data, Cached cached) override;
  bool GetFwFormattedVersion(std::string* formattedVersion) override;
  bool GetFwFormattedVersion(firmwareType type, std::string* formattedVersion, uint16_t* build, uint16_t* version,
                             uint32_t* rdnf) override;
  bool GetFwVersionInfo(int fwType, std::string* prefix, uint16_t* bcdVersion, uint16_t* bcdBuild, uint32_t* rdnf,
                        std::vector<Byte>* extra_data) override;
  bool GetModelId(uint32_t* modelId) override;
  bool GetExtendedModelId(uint32_t* extendedModelId, Cached cached) override;
  std::string GetFwInfoString(uint32_t* featureIndex, uint32_t* featureVersion, uint32_t* entity) override;
  bool GetDeviceSerialNumber(std::string* serialNumber, std::vector<Byte>* serialNumberBytes, Cached cached) override;

  // The first entity, in index order, that satisfies the predicate; `count` 0 asks the
  // device how many there are. Fails with Failure when none does.
  future<GetFwInfoResponse> FindFwInfo(Predicate predicate, Cached cached, uint32_t count);
  GetFwInfoStringResponse FwInfoString(const GetFwInfoResponse& response, bool append, uint32_t number);

  static void DecodeFwEntityCountResponse(const std::vector<Byte>& payload, uint32_t* count, uint32_t* unitId) {
    fwinfo_wire::DecodeFwEntityCountResponse(payload, count, unitId);
  }
  static void DecodeFwInfo(const std::vector<Byte>& payload, int* fwType, std::string* prefix, uint16_t* bcdVersion,
                           uint16_t* bcdBuild, uint32_t* rdnf, std::vector<Byte>* extra_data) {
    fwinfo_wire::DecodeFwInfo(payload, fwType, prefix, bcdVersion, bcdBuild, rdnf, extra_data);
  }
  static std::string StringFromFwInfoResponse(const std::vector<Byte>& payload, bool active_only, bool append,
                                              uint32_t number) {
    return fwinfo_wire::StringFromFwInfoResponse(payload, active_only, append, number);
  }

 private:
  struct Search;
  future<GetFwInfoResponse> search_step(std::shared_ptr<Search> search, future<GetFwInfoResponse> entity);
  safe_executor weak_job_queue();
  // Reads entities 0..count-1 until `pick` chooses one (blocking forms).
  template <class Pick>
  bool scan_entities(uint32_t count, Pick pick);
};

class IFeatureForceInclusion0003 {
 public:
  IFeatureForceInclusion0003();
};
static IFeatureForceInclusion0003 ForceInclusion0003;

}  // namespace vurov
