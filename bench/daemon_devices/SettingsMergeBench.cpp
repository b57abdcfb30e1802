// The merge of a device's stored settings into an application's (what every application
// read and write of the agent does), beside a plain copy of the same stored settings:
//   SettingsMergeFloor/N   a copy of N stored keys
//   SettingsMerge/N        the application's few keys merged with N stored keys
//   SettingsMergeShared/N  N keys merged under N keys of which half are shared
//   SettingsValuesFrom/N   the stored values of N changed keys, from N stored keys (what
//                          an application-settings write keeps for each profile)
// The ratio of a merge (or of the values taken) to its floor stays the same from 1k to
// 100k keys when the work is linear.

#include <benchmark/benchmark.h>

#include <string>

#include "Mac/Daemon/devices/SettingsDictionaries.h"

namespace {

plist::Dictionary stored(std::size_t count, std::size_t first = 0) {
  plist::Dictionary d;
  for (std::size_t i = first; i < first + count; ++i)
    d.set("0x" + std::to_string(0x50 + i), plist::Dictionary{{"currentAssignment", static_cast<std::int64_t>(i)}});
  return d;
}

void SettingsMergeFloor(benchmark::State& state) {
  const plist::Dictionary device = stored(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    plist::Dictionary copy = device;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(SettingsMergeFloor)->Arg(1000)->Arg(10000)->Arg(40000)->Arg(100000);

void SettingsMerge(benchmark::State& state) {
  const plist::Dictionary device = stored(static_cast<std::size_t>(state.range(0)));
  const plist::Dictionary application{{"scrollDirectionNatural", true}, {"0x52", plist::Dictionary{{"speed", 3}}}};
  for (auto _ : state) {
    plist::Dictionary merged = application;
    settings_dictionaries::mergeMissing(merged, device);
    benchmark::DoNotOptimize(merged);
  }
}
BENCHMARK(SettingsMerge)->Arg(1000)->Arg(10000)->Arg(40000)->Arg(100000);

void SettingsMergeShared(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const plist::Dictionary device = stored(n);
  const plist::Dictionary other = stored(n, n / 2);
  for (auto _ : state) {
    plist::Dictionary merged = device;
    settings_dictionaries::mergeMissing(merged, other);
    benchmark::DoNotOptimize(merged);
  }
}
BENCHMARK(SettingsMergeShared)->Arg(1000)->Arg(10000)->Arg(40000)->Arg(100000);

void SettingsValuesFrom(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const plist::Dictionary device = stored(n);
  // The changed keys, in another order than the stored ones: the last stored first.
  plist::Dictionary changed;
  for (auto entry = device.end(); entry != device.begin();) {
    --entry;
    changed.appendUnchecked(entry->key, plist::Dictionary{{"currentAssignment", -1}});
  }
  for (auto _ : state) {
    plist::Dictionary previous = settings_dictionaries::valuesFrom(changed, device);
    benchmark::DoNotOptimize(previous);
  }
}
BENCHMARK(SettingsValuesFrom)->Arg(1000)->Arg(10000)->Arg(40000)->Arg(100000);

}  // namespace
