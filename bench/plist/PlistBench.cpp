// Reading and writing a settings dictionary of the size the agent keeps per device: a
// few dozen global keys and a control table with assignments, in both formats.

#include <string>

#include <benchmark/benchmark.h>

#include "Platform/plist/PropertyList.h"

namespace {

plist::Value settingsDictionary() {
  plist::Value settings = plist::Value::dict({
      {"settingsMergedVersion", "10.2.7"},
      {"touchpadOneFingerDrag", false},
      {"touchpadScrolling", true},
      {"mouseScrollingInertia", true},
      {"touchpadDoubleClickSpeed", 80},
      {"mouseDoubleClickSpeed", 80},
      {"lowBatteryOsd", true},
      {"hostId", "0f3c5a9e1b2d4c6f8a0b1c2d3e4f5a6b_workstation"},
      {"logCollectionEnabledTime", ""},
      {"pluginNotificationPresented", plist::Value(plist::Dictionary{})},
      {"batteryDrainDisabled", 1},
      {"pointerSpeed", 0.6875},
      {"lastSeen", plist::Date{7.5e8}},
      {"pairingCookie", plist::Value(plist::Data(16, 0xA5))},
  });
  plist::Value controls;
  for (int control = 0; control < 12; ++control) {
    plist::Value assignments;
    for (int task = 0; task < 8; ++task) {
      char key[16];
      std::snprintf(key, sizeof key, "0x%02x", 0x50 + task);
      assignments.set(key, plist::Value::dict({{"default", task == 0}, {"label", "Task " + std::to_string(task)}}));
    }
    controls.set("control" + std::to_string(control),
                 plist::Value::dict({{"currentAssignment", 0x50 + control % 8}, {"assignments", assignments}}));
  }
  settings.set("controlIDPreferences", controls);
  return settings;
}

void BM_WriteBinary(benchmark::State& state) {
  const plist::Value settings = settingsDictionary();
  for (auto _ : state) {
    auto bytes = plist::writeBinary(settings);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_WriteBinary);

void BM_ReadBinary(benchmark::State& state) {
  const plist::Data bytes = *plist::writeBinary(settingsDictionary());
  for (auto _ : state) {
    auto value = plist::readBinary(bytes);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadBinary);

void BM_WriteXml(benchmark::State& state) {
  const plist::Value settings = settingsDictionary();
  for (auto _ : state) {
    auto text = plist::writeXml(settings);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_WriteXml);

void BM_ReadXml(benchmark::State& state) {
  const std::string text = *plist::writeXml(settingsDictionary());
  for (auto _ : state) {
    auto value = plist::readXml(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadXml);

void BM_CopyAndCompare(benchmark::State& state) {
  const plist::Value settings = settingsDictionary();
  for (auto _ : state) {
    plist::Value copy = settings;
    benchmark::DoNotOptimize(copy == settings);
  }
}
BENCHMARK(BM_CopyAndCompare);

}  // namespace
