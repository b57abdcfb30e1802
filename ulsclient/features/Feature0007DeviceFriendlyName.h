#pragma once
// Device friendly name (0x0007): the name a user gave the device, its factory default name,
// writing a new one and going back to the default. Names travel in chunks of at most 15
// bytes, each addressed by the byte index of its first byte; lengths count bytes of the
// UTF-8 text as the device stores it. No request is ever answered from the feature cache.
//
//   function 0  GetFriendlyNameLen          -> current length, maximum length, default length
//   function 1  GetFriendlyName(index)      -> index, 15 name bytes
//   function 2  GetDefaultFriendlyName(idx) -> index, 15 name bytes
//   function 3  SetFriendlyName(index, 15 bytes)
//   function 4  ResetFriendlyName

#include <cstdint>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"

namespace vurov {

class IFeature0007DeviceFriendlyName {
 public:
  virtual ~IFeature0007DeviceFriendlyName() = default;
  virtual bool GetFriendlyNameLen(uint16_t* nameLen, uint16_t* maxNameLen, uint16_t* defaultNameLen) = 0;
  virtual bool GetFriendlyName(uint16_t index, std::vector<Byte>* chunk) = 0;
  virtual bool GetDefaultFriendlyName(uint16_t index, std::vector<Byte>* chunk) = 0;
  virtual bool SetFriendlyName(uint16_t index, const std::vector<Byte>& chunk) = 0;
  virtual bool ResetFriendlyName() = 0;
  virtual bool GetFriendlyName(std::string* name) = 0;
  virtual bool GetDefaultFriendlyName(std::string* name) = 0;
  virtual bool SetFriendlyName(const std::string& name) = 0;
};

class Feature0007DeviceFriendlyName : public Feature,
                                      public FeatureCreator<Feature0007DeviceFriendlyName>,
                                      public IFeature0007DeviceFriendlyName {
 public:
  static constexpr int kGetFriendlyNameLen = 0;
  static constexpr int kGetFriendlyName = 1;
  static constexpr int kGetDefaultFriendlyName = 2;
  static constexpr int kSetFriendlyName = 3;
  static constexpr int kResetFriendlyName = 4;
  static constexpr size_t kChunkSize = 15;

  using Feature::Feature;

  bool GetFriendlyNameLen(uint16_t* nameLen, uint16_t* maxNameLen, uint16_t* defaultNameLen) override;
  bool GetFriendlyName(uint16_t index, std::vector<Byte>* chunk) override;
  bool GetDefaultFriendlyName(uint16_t index, std::vector<Byte>* chunk) override;
  bool SetFriendlyName(uint16_t index, const std::vector<Byte>& chunk) override;
  bool ResetFriendlyName() override;
  bool GetFriendlyName(std::string* name) override;
  bool GetDefaultFriendlyName(std::string* name) override;
  bool SetFriendlyName(const std::string& name) override;

  // How many bytes of `name` are written when the device takes at most `maxLength`: the
  // name is cut there, and a UTF-8 sequence that would cross the limit is left out whole.
  static size_t fittingLength(const std::string& name, size_t maxLength);

 private:
  bool GetNameHelper(uint16_t index, std::vector<Byte>* chunk, int function);
  bool GetNameHelper(std::string* name, uint16_t length, int function);
};

VUROV_FEATURE_FORCE_INCLUSION(0007)

}  // namespace vurov
