// The bounds of what callers hand the settings-interface server, through its bus: the
// bounds table describes every argument of every method, and each bounded argument is
// accepted at its limit and refused one past it, with InvalidArgs and a log line naming the
// method, before the method stores anything.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <mutex>

#include "Mac/Daemon/app/DaemonAccessBounds.h"
#include "Mac/Daemon/app/DaemonAccessServer.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/app/tests/BusTestSupport.h"
#include "testing/agent/ServedAgent.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/plist/File.h"
#include "Platform/ipc/UserInfoCodec.h"
#include "Platform/ipc/tests/PrivateBus.h"

namespace agent::testing {
namespace {

using Kind = ArgumentBound::Kind;
using Writer = std::function<void(sdbus::Message&)>;

constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr std::uint32_t kServedProduct = 0x4082;

// The kinds a table row may give an argument of each complete type.
bool kindFits(const std::string& type, Kind kind) {
  if (type == "u") return kind == Kind::kNumber || kind == Kind::kProductId;
  if (type == "i" || type == "b" || type == "d") return kind == Kind::kNumber;
  if (type == "s") return kind == Kind::kText;
  if (type == "ay") return kind == Kind::kData;
  if (type == "a{sv}") return kind == Kind::kDictionary;
  if (type == "aa{sv}") return kind == Kind::kDictionaries;
  return false;
}

TEST(DaemonAccessBoundsTable, DescribesEveryArgumentOfEveryMethodAndNothingElse) {
  const auto methods = DaemonAccessServer::methods();
  EXPECT_EQ(DaemonAccessBounds::table().size(), methods.size());
  for (const auto& method : methods) {
    SCOPED_TRACE(method.name);
    const MethodBounds* row = DaemonAccessBounds::boundsFor(method.name);
    ASSERT_NE(row, nullptr);
    const auto types = completeTypes(method.inSignature);
    ASSERT_EQ(row->arguments.size(), types.size());
    for (size_t i = 0; i < types.size(); ++i) EXPECT_TRUE(kindFits(types[i], row->arguments[i].kind)) << i;
  }
}

// ---- values at and past a bound ----

plist::Dictionary nested(int depth) {
  plist::Dictionary inner{{"v", 1}};
  for (int level = 1; level < depth; ++level) inner = plist::Dictionary{{"d", inner}};
  return inner;
}

plist::Dictionary withKeys(std::size_t count) {
  plist::Dictionary d;
  d.reserve(count);
  char key[24];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(key, sizeof key, "k%07zu", i);
    d.appendUnchecked(key, 0);
  }
  return d;
}

// Keys and data of `total` bytes in all, no data value longer than the limit allows.
plist::Dictionary withBytes(const DictionaryLimits& limits, std::size_t total) {
  plist::Dictionary d;
  for (std::size_t i = 0, left = total; left > 0; ++i) {
    const std::string key = "k" + std::to_string(i);
    left -= key.size();
    const std::size_t chunk = std::min(limits.dataBytes, left);
    d.appendUnchecked(key, plist::Data(chunk, 0x5A));
    left -= chunk;
  }
  return d;
}

// One argument's value: at its limit (accepted) or past it (refused).
struct Probe {
  std::string what;
  Writer write;
  bool accepted;
};

Writer dictionaryArgument(plist::Dictionary d) {
  return [d = std::move(d)](sdbus::Message& m) { ipc::writeDictionary(m, d); };
}

Writer dictionariesArgument(std::size_t count, plist::Dictionary each) {
  return [count, each = std::move(each)](sdbus::Message& m) {
    ipc::writeDictionaries(m, std::vector<plist::Dictionary>(count, each));
  };
}

// Every limit of a dictionary: the whole set where `everyLimit`, else the depth alone (the
// cheapest to send; the same measure counts the others). Each of the whole set holds its
// load under one key, "probe", so that a write taken replaces the one before it.
std::vector<Probe> dictionaryProbes(const DictionaryLimits& l, bool everyLimit) {
  std::vector<Probe> probes{{"depth", dictionaryArgument(nested(l.depth)), true},
                            {"depth", dictionaryArgument(nested(l.depth + 1)), false}};
  if (!everyLimit) return probes;
  auto probe = [](plist::Value load) { return dictionaryArgument({{"probe", std::move(load)}}); };
  const std::size_t probeKey = std::string("probe").size();
  const std::vector<Probe> more{
      {"values", probe(withKeys(l.values - 1)), true},
      {"values", probe(withKeys(l.values)), false},
      {"an array's elements", probe(plist::Array(l.values - 1, 0)), true},
      {"an array's elements", probe(plist::Array(l.values, 0)), false},
      {"a string", probe(std::string(l.textBytes, 'a')), true},
      {"a string", probe(std::string(l.textBytes + 1, 'a')), false},
      {"a key", probe(plist::Dictionary{{std::string(l.textBytes, 'k'), 1}}), true},
      {"a key", probe(plist::Dictionary{{std::string(l.textBytes + 1, 'k'), 1}}), false},
      {"data", probe(plist::Data(l.dataBytes, 1)), true},
      {"data", probe(plist::Data(l.dataBytes + 1, 1)), false},
      {"bytes in all", probe(withBytes(l, l.totalBytes - probeKey)), true},
      {"bytes in all", probe(withBytes(l, l.totalBytes - probeKey + 1)), false},
  };
  probes.insert(probes.end(), more.begin(), more.end());
  return probes;
}

std::vector<Probe> probesFor(const ArgumentBound& bound, bool everyLimit) {
  auto number = [](std::uint32_t value) { return [value](sdbus::Message& m) { m << value; }; };
  switch (bound.kind) {
    case Kind::kNumber:
      return {};
    case Kind::kProductId:
      return {{"a served product", number(kServedProduct), true},
              {"the global settings", number(0xFFFF), true},
              {"product 0", number(0), false},
              {"product 1", number(1), false},
              {"product 0x80000000", number(0x80000000), false},
              {"product 0xffffffff", number(0xFFFFFFFF), false}};
    case Kind::kText: {
      auto text = [](std::size_t n) { return [n](sdbus::Message& m) { m << std::string(n, 'a'); }; };
      return {{"string", text(bound.bytes), true}, {"string", text(bound.bytes + 1), false}};
    }
    case Kind::kData: {
      auto data = [](std::size_t n) { return [n](sdbus::Message& m) { m << std::vector<std::uint8_t>(n, 7); }; };
      return {{"data", data(bound.bytes), true}, {"data", data(bound.bytes + 1), false}};
    }
    case Kind::kDictionary:
      return dictionaryProbes(bound.dictionary, everyLimit);
    case Kind::kDictionaries:
      return {{"dictionaries", dictionariesArgument(bound.count, {{"key", 1}}), true},
              {"dictionaries", dictionariesArgument(bound.count + 1, {{"key", 1}}), false},
              {"a dictionary's depth", dictionariesArgument(1, nested(bound.dictionary.depth)), true},
              {"a dictionary's depth", dictionariesArgument(1, nested(bound.dictionary.depth + 1)), false}};
  }
  return {};
}

// The plain value of an argument the probe leaves alone.
void writePlain(sdbus::Message& m, const std::string& type) {
  if (type == "u") m << kServedProduct;
  else if (type == "i") m << std::int32_t(1);
  else if (type == "b") m << false;
  else if (type == "d") m << 1.0;
  else if (type == "s") m << std::string("backups/sample");
  else if (type == "ay") m << std::vector<std::uint8_t>{1, 2, 3};
  else if (type == "a{sv}") ipc::writeDictionary(m, plist::Dictionary{{"key", 1}});
  else if (type == "aa{sv}") ipc::writeDictionaries(m, {plist::Dictionary{{"key", 1}}});
}

using DaemonBoundsTest = PrivateBusTest;

TEST_F(DaemonBoundsTest, EachMethodAcceptsItsArgumentsAtTheirBoundsAndRefusesThemOnePastWithTheMethodLogged) {
  ServedAgent agent(bus->address());
  std::mutex linesMutex;
  std::vector<std::string> lines;
  agent.onLoop([&] {
    setAgentLogSink([&](const std::string&, int, const std::string& line) {
      std::lock_guard lock(linesMutex);
      lines.push_back(line);
    });
  });
  // The probes past the bounds carry megabytes: a loaded machine under the sanitizers takes
  // longer than a usual call's time to pass them through the bus and refuse them.
  ipc::DaemonAccessClient client(bus->address(), std::chrono::minutes(3));
  // Each limit of a kind of dictionary is probed once in full, at its first method.
  std::vector<const DictionaryLimits*> probedInFull;
  auto firstWith = [&](const DictionaryLimits& limits) {
    for (const auto* seen : probedInFull)
      if (seen->values == limits.values && seen->depth == limits.depth && seen->totalBytes == limits.totalBytes)
        return false;
    probedInFull.push_back(&limits);
    return true;
  };
  std::size_t refusals = 0, boundedArguments = 0;
  for (const auto& method : DaemonAccessServer::methods()) {
    const MethodBounds& row = *DaemonAccessBounds::boundsFor(method.name);
    const auto types = completeTypes(method.inSignature);
    for (size_t index = 0; index < row.arguments.size(); ++index) {
      const ArgumentBound& bound = row.arguments[index];
      if (bound.kind != Kind::kNumber) ++boundedArguments;
      const bool everyLimit = bound.kind == Kind::kDictionary && firstWith(bound.dictionary);
      for (const Probe& probe : probesFor(bound, everyLimit)) {
        SCOPED_TRACE(method.name + " argument " + std::to_string(index + 1) + ": " + probe.what +
                     (probe.accepted ? " at its bound" : " past its bound"));
        {
          std::lock_guard lock(linesMutex);
          lines.clear();
        }
        std::string error, text;
        try {
          client.call(method.interface, method.name, [&](sdbus::Message& m) {
            for (size_t i = 0; i < types.size(); ++i) i == index ? probe.write(m) : writePlain(m, types[i]);
          }, {});
        } catch (const sdbus::Error& e) {
          error = e.getName();
          text = e.getMessage();
        }
        if (probe.accepted) {
          // Accepted by the bounds; the method may still refuse for its own reasons.
          EXPECT_NE(error, kInvalidArgs) << text;
          continue;
        }
        ++refusals;
        EXPECT_EQ(error, kInvalidArgs);
        const std::string argument = "argument " + std::to_string(index + 1) + ":";
        EXPECT_THAT(text, ::testing::HasSubstr(argument));
        std::lock_guard lock(linesMutex);
        EXPECT_THAT(lines, ::testing::Contains(::testing::AllOf(
                               ::testing::HasSubstr("refused " + method.name + " from :"), ::testing::HasSubstr(argument))));
      }
    }
  }
  agent.onLoop([&] { setAgentLogSink({}); });
  EXPECT_GE(refusals, boundedArguments);
}

// The default settings of every product, the largest with a hundred application profiles
// each holding all of them, pass the bounds and are stored.
TEST_F(DaemonBoundsTest, WholeSettingsOfEveryProductWithAHundredProfilesPass) {
  ServedAgent agent(bus->address());
  ipc::DaemonAccessClient client(bus->address());
  std::optional<plist::Dictionary> largest;
  std::size_t largestBytes = 0, products = 0;
  for (const auto& file : std::filesystem::directory_iterator(CORV_ASSIGNMENTS_GOLDEN_DIR)) {
    SCOPED_TRACE(file.path().filename().string());
    auto settings = plist::readPropertyListFile(file.path());
    ASSERT_TRUE(settings && settings->asDict());
    ++products;
    EXPECT_NO_THROW(client.setDeviceSettingsUnitIdSettings(kServedProduct, 1, *settings->asDict()));
    if (file.file_size() > largestBytes) {
      largestBytes = file.file_size();
      largest = *settings->asDict();
    }
  }
  ASSERT_GT(products, 0u);
  plist::Dictionary profiles;
  for (int i = 0; i < 100; ++i) profiles.set("/usr/share/applications/sample-" + std::to_string(i) + ".desktop", *largest);
  plist::Dictionary withProfiles = *largest;
  withProfiles.set("profiles", profiles);
  withProfiles.set("boundsProbe", true);
  EXPECT_NO_THROW(client.setDeviceSettingsUnitIdSettings(kServedProduct, 1, withProfiles));
  EXPECT_TRUE(client.getDeviceSettingsUnitId(kServedProduct, 1).getBool("boundsProbe"));
}

// A refused write leaves the stored settings as they were and keeps nothing for the unknown
// product id; the global settings take a key at the key bound and refuse one past it.
TEST_F(DaemonBoundsTest, RefusedWritesStoreNothing) {
  ServedAgent agent(bus->address());
  ipc::DaemonAccessClient client(bus->address());
  client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF);  // the first read after creation merges the defaults once
  const auto before = client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF);
  const auto unknownBefore = client.getDeviceSettingsUnitId(0x80000000, 0);
  const std::string longest(1024, 'k');
  EXPECT_THROW(client.call(kDaemonAccessInterface, "resetNotificationEntryForKey",
                           [&](sdbus::Message& m) { m << longest + "k"; }, {}),
               sdbus::Error);
  EXPECT_THROW(client.setDeviceSettingsUnitIdSettings(0x80000000, 0, plist::Dictionary{{"written", true}}),
               sdbus::Error);
  EXPECT_TRUE(client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF) == before);
  const auto unknownAfter = client.getDeviceSettingsUnitId(0x80000000, 0);
  EXPECT_TRUE(unknownAfter == unknownBefore) << plist::Value(unknownAfter).describe();
  EXPECT_EQ(unknownAfter.get("written"), nullptr);

  client.call(kDaemonAccessInterface, "resetNotificationEntryForKey", [&](sdbus::Message& m) { m << longest; }, {});
  const auto after = client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF);
  ASSERT_NE(after.get(longest), nullptr);
  EXPECT_EQ(after.getBool(longest, true), false);
  EXPECT_EQ(after.get(longest + "k"), nullptr);
}

}  // namespace
}  // namespace agent::testing
