#pragma once
// Device name and type (0x0005): the device's marketing name, read in chunks, and its
// type byte. Every request may be answered from the device's feature cache.
//
//   function 0  GetCount                  -> name length
//   function 1  GetDeviceName(offset)     -> the name's bytes from offset on, as many as the
//                                            report carries (3 short, 16 long)
//   function 2  GetDeviceType             -> type

#include <cstdint>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"

namespace vurov {

class IFeature0005DeviceNameType {
 public:
  // The device's type byte, unchanged.
  enum class Type : uint32_t {
    Keyboard = 0,
    RemoteControl = 1,
    Numpad = 2,
    Mouse = 3,
    Touchpad = 4,
    Trackball = 5,
    Presenter = 6,
    Receiver = 7,
  };
  // "Keyboard" ... "Receiver", "Unknown" for any other value.
  static const char* TypeName(Type type);

  virtual ~IFeature0005DeviceNameType() = default;
  virtual bool GetCount(unsigned int* length) = 0;
  // One chunk: the answer's payload as the device sent it.
  virtual bool GetDeviceName(Byte offset, std::vector<Byte>* chunk) = 0;
  virtual bool GetDeviceType(Byte* type) = 0;
  virtual bool GetDeviceType(Type& type) = 0;
  // The whole name, up to its first zero byte; the caller's string is unchanged on failure.
  virtual bool GetDeviceName(std::string* name) = 0;
};

class Feature0005DeviceNameType : public Feature,
                                  public FeatureCreator<Feature0005DeviceNameType>,
                                  public IFeature0005DeviceNameType {
 public:
  static constexpr int kGetCount = 0;
  static constexpr int kGetDeviceName = 1;
  static constexpr int kGetDeviceType = 2;

  using Feature::Feature;

  bool GetCount(unsigned int* length) override;
  bool GetDeviceName(Byte offset, std::vector<Byte>* chunk) override;
  bool GetDeviceType(Byte* type) override;
  bool GetDeviceType(Type& type) override;
  bool GetDeviceName(std::string* name) override;
};

VUROV_FEATURE_FORCE_INCLUSION(0005)

}  // namespace vurov
