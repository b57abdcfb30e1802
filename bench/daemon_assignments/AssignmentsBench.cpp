// The defaults of the largest model (most controls and gesture-settings entries), built
// anew as the settings store asks for them, beside a floor measured in the same run:
//   DefaultFeatureSettingsLargestModel       defaultFeatureSettings of its class
//   DefaultFeatureSettingsLargestModelFloor  a deep copy of the same dictionary
// Report the first as a ratio to the second.

#include <benchmark/benchmark.h>

#include <memory>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/gestures/tests/GestureWiring.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"

namespace {

using assignments::PerDeviceClassRow;
using assignments::QBPerDeviceImplementation;

struct Largest {
  std::shared_ptr<agent_testing::TemporarySettingsStore> store;
  QBDravikDevice::Pointer device;
  std::unique_ptr<QBPerDeviceImplementation> implementation;
};

// The registered class whose defaults hold the most entries.
Largest largestModel() {
  corv::setTraceSink([](std::string_view, int, std::string_view) {});
  Largest best;
  std::size_t most = 0;
  const auto store = std::make_shared<agent_testing::TemporarySettingsStore>();
  for (const PerDeviceClassRow* row : assignments::registeredPerDeviceClasses()) {
    if (row->modelIds.empty()) continue;  // a class of a device type, not of models
    auto device = QBDravikDevice::initWithPidUnitId(row->modelIds.front(), 1,
                                                    agent_testing::gestureTaskRegistryDeviceWiring(**store));
    auto implementation = std::make_unique<QBPerDeviceImplementation>(*device, *row);
    const auto defaults = implementation->defaultFeatureSettings(nullptr);
    const plist::Dictionary* preferences = defaults ? defaults->getDict("controlIDPreferences") : nullptr;
    if (preferences && preferences->size() > most) {
      most = preferences->size();
      best = {store, device, std::move(implementation)};
    }
  }
  return best;
}

void DefaultFeatureSettingsLargestModel(benchmark::State& state) {
  Largest model = largestModel();
  for (auto _ : state) benchmark::DoNotOptimize(model.implementation->defaultFeatureSettings(nullptr));
  state.SetLabel(model.implementation->className());
}
BENCHMARK(DefaultFeatureSettingsLargestModel);

void DefaultFeatureSettingsLargestModelFloor(benchmark::State& state) {
  Largest model = largestModel();
  const plist::Dictionary built = *model.implementation->defaultFeatureSettings(nullptr);
  for (auto _ : state) {
    plist::Dictionary copy = built;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(DefaultFeatureSettingsLargestModelFloor);

}  // namespace
