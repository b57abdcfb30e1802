#pragma once
// What every feature class of the library shares besides the feature base: its
// registration with the feature factory and the link hook that keeps its source file in
// every program that includes its header, the blocking request with a minimum payload,
// the asynchronous request decoded into a response record, and the thread's error status
// for a failure of the feature's own.
//
// A feature class Feature1234Name declares in its header, after the class:
//     VUROV_FEATURE_FORCE_INCLUSION(1234)
// and defines in its source file, inside namespace vurov:
//     VUROV_FEATURE_REGISTRATION(1234, IFeature1234Name, Feature1234Name)
// which gives the file its `inclusion` flag, the constructor of IFeatureForceInclusion1234
// and the registration object regVextor200x1234 (feature id 0x1234, Vextor 2.0). A feature
// of another protocol registers with VUROV_FEATURE_REGISTRATION_UNDER(..., protocol).
//
// A feature's classes: the operations interface IIFeature1234Name (its event interfaces
// nested in it), the object interface IFeature1234Name (the operations interface, then one
// Producer per event interface) and the class Feature1234Name (Feature,
// FeatureCreator<Feature1234Name>, the object interface). An operation returns true on
// success and writes its results only then, skipping a null out pointer; an event is
// produced under the job name "Feature1234Name::Interface::callback".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/Feature.h"
#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {

// Registers a feature class when constructed (one file-static object per feature file).
class FeatureRegistration {
 public:
  FeatureRegistration(const std::type_info& objectInterface, int id, Feature::FeatureCreator creator,
                      bool& inclusion, FeatureProtocol protocol = FeatureProtocol::Vxr20) {
    if (!inclusion) inclusion = true;
    Feature::FeatureFactory::register_feature(objectInterface, id, creator, protocol);
  }
};

namespace feature_frame {

// Sets the calling thread's error status to `code`, no text, system code 0; returns false.
inline bool fail(ErrorCode code) {
  errcode = code;
  errcode_str = nullptr;
  errcode_sys = 0;
  return false;
}

// The blocking request of every feature operation: sends `function` with `params` and
// fills `payload` with the answer's payload as the device sent it. False when the request
// fails (status as the request left it) or when the payload holds fewer than `minimum`
// bytes (CommandResponseTooShort).
inline bool request(Feature& feature, int function, const std::vector<Byte>& params, Cached cached,
                    size_t minimum, std::vector<Byte>& payload) {
  payload.clear();
  if (!feature.sendFeatureCommand(function, params, payload, cached)) return false;
  if (payload.size() < minimum) return fail(ErrorCode::CommandResponseTooShort);
  return true;
}

// The asynchronous request of every feature operation: sends `function` and decodes the
// payload, extended with zero bytes to `padTo`, into a record on the thread that completes
// the request. A failed request fails the returned future with its exception, unchanged.
template <class Record>
future<Record> decoded(Feature& feature, int function, const std::vector<Byte>& params, Cached cached, size_t padTo,
                       std::function<Record(const std::vector<Byte>&)> decode, std::string name) {
  auto reply = feature.send(function, params, cached, {}, {}, 0, RequestOptions::None);
  return reply.on(immediate()).then(
      [padTo, decode = std::move(decode)](future<std::vector<Byte>> answered) -> Record {
        std::vector<Byte> payload = answered.get();
        if (payload.size() < padTo) payload.resize(padTo, 0);
        return decode(payload);
      },
      std::move(name));
}

// The asynchronous request whose answer only completes the returned future.
inline future<void> acknowledged(Feature& feature, int function, const std::vector<Byte>& params, Cached cached,
                                 std::string name) {
  auto reply = feature.send(function, params, cached, {}, {}, 0, RequestOptions::None);
  return reply.on(immediate()).then([](future<std::vector<Byte>> answered) { answered.get(); }, std::move(name));
}

// Marks the device configured before an operation that changes a device setting. When the
// device refuses, logs "set_configured failed" at `level` under `tag` with the operation's
// signature and answers false: the operation then sends nothing.
inline bool configured_for_write(Feature& feature, const char* tag, unsigned level, const char* signature) {
  if (feature.set_configured()) return true;
  if (runtime_log::enabled()) runtime_log::trace(tag, level, signature, "set_configured failed");
  return false;
}

// Extends a payload with zero bytes to at least `size` bytes.
inline void zero_extend(std::vector<Byte>& payload, size_t size) {
  if (payload.size() < size) payload.resize(size, 0);
}

// Bit `bit` of a byte.
inline bool bit_of(Byte value, unsigned bit) { return (value >> bit) & 1; }

// Big-endian signed 16-bit value at `at`, widened with its sign.
inline int be16s(const std::vector<Byte>& payload, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(payload[at] << 8 | payload[at + 1]));
}

// Big-endian 16-bit value at `at` of a payload that the caller has checked to be long enough.
inline unsigned be16(const std::vector<Byte>& payload, size_t at) {
  return static_cast<unsigned>(payload[at] << 8 | payload[at + 1]);
}
inline Byte high_byte(unsigned value) { return static_cast<Byte>(value >> 8); }
inline Byte low_byte(unsigned value) { return static_cast<Byte>(value); }

}  // namespace feature_frame
}  // namespace vurov

// The link hook of feature ID (four hexadecimal digits): a class with nothing but a
// constructor, and one object of it in every file that includes the feature's header.
#define VUROV_FEATURE_FORCE_INCLUSION(ID)   \
  class IFeatureForceInclusion##ID {        \
   public:                                  \
    IFeatureForceInclusion##ID();           \
  };                                        \
  static IFeatureForceInclusion##ID ForceInclusion##ID;

// The feature file's inclusion flag, its link hook's constructor and its registration.
#define VUROV_FEATURE_REGISTRATION(ID, INTERFACE, CLASS) \
  VUROV_FEATURE_REGISTRATION_UNDER(ID, INTERFACE, CLASS, ::vurov::FeatureProtocol::Vxr20)

#define VUROV_FEATURE_REGISTRATION_UNDER(ID, INTERFACE, CLASS, PROTOCOL)                             \
  namespace {                                                                                        \
  bool inclusion = false;                                                                            \
  }                                                                                                  \
  IFeatureForceInclusion##ID::IFeatureForceInclusion##ID() {                                         \
    if (!inclusion) inclusion = true;                                                                \
  }                                                                                                  \
  namespace {                                                                                        \
  const FeatureRegistration regVextor200x##ID(typeid(INTERFACE), 0x##ID,                             \
                                              &FeatureCreator<CLASS>::create_feature, inclusion,     \
                                              PROTOCOL);                                             \
  }
