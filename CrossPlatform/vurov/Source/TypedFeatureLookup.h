#pragma once
// The typed feature lookup: callers name a feature interface (IFeature0003FirmwareInfo,
// ...) and get the device's feature object as that interface. The device does the lookup by
// interface type; this adds the run-time checked conversion and its report.
//
//   feature_async<T>(device)   future of the typed pointer; a failed lookup passes through
//                              unchanged, a null or foreign object logs a cast line and
//                              fails with Failure "cannot cast feature to proper type"
//   feature<T>(device)         waits; null on failure with the reason in the thread's status
//                              (a null object from a successful lookup: no line, Success)
//
// The waiting form blocks until the device's job queue answered: never call it on that queue.

#include <memory>
#include <typeindex>
#include <typeinfo>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/Feature.h"
#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {

// What the typed lookup needs of a device.
class IFeatureTypeLookup {
 public:
  virtual ~IFeatureTypeLookup() = default;
  virtual future<std::shared_ptr<IFeature>> feature_by_type_async(std::type_index type) = 0;
};

// "cannot cast feature type %s to %s" or "cannot cast null feature to %s" (tag "Device").
void log_idevice_feature_cast_failure(std::shared_ptr<IFeature> feature, const char* type_name);

inline constexpr const char* kCannotCastFeature = "cannot cast feature to proper type";

template <class T>
future<std::shared_ptr<T>> feature_async(IFeatureTypeLookup& device) {
  auto lookup = device.feature_by_type_async(std::type_index(typeid(T)));
  return lookup.on(immediate()).then(
      [](future<std::shared_ptr<IFeature>> found) -> std::shared_ptr<T> {
        std::shared_ptr<IFeature> feature = found.get();
        if (auto typed = std::dynamic_pointer_cast<T>(feature)) return typed;
        log_idevice_feature_cast_failure(feature, typeid(T).name());
        throw VurovExceptionFailure(kCannotCastFeature, 0);
      },
      "cast feature-by-id to specific feature class");
}

template <class T>
std::shared_ptr<T> feature(IFeatureTypeLookup& device) {
  std::shared_ptr<IFeature> found = get_and_catch(device.feature_by_type_async(std::type_index(typeid(T))));
  if (!found) return nullptr;
  if (auto typed = std::dynamic_pointer_cast<T>(found)) return typed;
  log_idevice_feature_cast_failure(found, typeid(T).name());
  errcode = ErrorCode::Failure;
  errcode_str = kCannotCastFeature;
  errcode_sys = 0;
  return nullptr;
}

}  // namespace vurov
