// The settings-interface server on a private session bus, called through the client
// library and raw calls: every method of both interfaces with good and with bad
// arguments, results of the main methods, and calls of another user refused.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <map>

#include <future>
#include <map>
#include <thread>

#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/Daemon/app/DaemonAccessServer.h"
#include "Mac/Daemon/app/tests/AgentRig.h"
#include "Mac/Daemon/app/tests/BusTestSupport.h"
#include "Platform/ipc/tests/BusTestSupport.h"
#include "Mac/Daemon/app/tests/LeavingCaller.h"
#include "testing/FileModes.h"
#include "testing/agent/ServedAgent.h"
#include "Platform/ipc/BusDriver.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/ipc/MethodServer.h"
#include "Platform/ipc/UserInfoCodec.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "testing/Patience.h"

namespace agent::testing {
namespace {

using DaemonBusTest = PrivateBusTest;

// Writes a plain value of each argument type (a backup's name is a cloud identifier).
void writeArguments(sdbus::Message& m, const std::string& signature, const std::string& method) {
  // Starts true, meaning nothing to name, unless the method's name shows that it takes a backup
  // path. For SSORestoreBackUpForDeviceSerialPathRequest, with two numbers and two strings, the
  // first string becomes the sample backup name and the second, the request id, stays empty. An
  // empty path would be refused as invalid, and the call would no longer count as one with good
  // arguments.
  bool backupNamed = method.find("BackUpAtPath") == std::string::npos && method.find("SerialPath") == std::string::npos;
  for (const auto& type : completeTypes(signature)) {
    if (type == "s" && !backupNamed) {
      m << std::string("backups/sample");
      backupNamed = true;
      continue;
    }
    // The operand's C++ type decides the D-Bus type that is written, so the casts matter: a bare
    // 0x4082 is an int and would go out as "i" where the method wants "u".
    if (type == "u") m << std::uint32_t(0x4082);
    else if (type == "i") m << std::int32_t(1);
    else if (type == "x") m << std::int64_t(1);
    else if (type == "b") m << false;
    else if (type == "d") m << 1.0;
    else if (type == "s") m << std::string();
    else if (type == "ay") m << std::vector<std::uint8_t>{1, 2, 3};
    else if (type == "a{sv}") ipc::writeDictionary(m, plist::Dictionary{{"key", 1}});
    else if (type == "aa{sv}") ipc::writeDictionaries(m, {plist::Dictionary{{"key", 1}}});
    else FAIL() << "no sample for argument type " << type;
  }
}

// The loop runs over the server's own method list, so a new method is called here without a case
// of its own. It then needs a sample in writeArguments for any new argument type, and the two
// counts need changing.
TEST_F(DaemonBusTest, EveryMethodOfBothInterfacesAnswersGoodArgumentsAndRefusesBadOnes) {
  ServedAgent agent(bus->address());
  ipc::DaemonAccessClient client(bus->address());
  const auto methods = DaemonAccessServer::methods();
  ASSERT_EQ(methods.size(), 89u);  // 72 + 18, less the timer set-up that takes a block
  // Methods whose work cannot be done in this rig answer their failure: log collection
  // without a collection script.
  const std::map<std::string, std::string> failing{{"collectLogsFromDate", "org.freedesktop.DBus.Error.Failed"}};
  int newSoftware = 0;
  for (const auto& method : methods) {
    SCOPED_TRACE(method.name);
    if (method.interface == kDaemonAccessNewSoftwareInterface) ++newSoftware;
    // These methods must fail with exactly the named error. Being answered is a failure of the
    // test too, so an entry cannot outlive the condition it describes.
    if (auto failure = failing.find(method.name); failure != failing.end()) {
      try {
        client.call(method.interface, method.name,
                    [&](sdbus::Message& m) { writeArguments(m, method.inSignature, method.name); }, {});
        ADD_FAILURE() << "answered as done";
      } catch (const sdbus::Error& e) {
        EXPECT_EQ(e.getName(), failure->second);
      }
      // This also skips the call with wrong arguments below, so a method listed in `failing` is
      // tried with good arguments alone.
      continue;
    }
    std::string answered;
    EXPECT_NO_THROW(client.call(
        method.interface, method.name, [&](sdbus::Message& m) { writeArguments(m, method.inSignature, method.name); },
        [&](sdbus::Message& m) {
          // peekType looks at the first result without consuming it. It gives a container's kind
          // and its contents separately, so for "a{sv}" the type is just "a", which is why the
          // comparison below takes one character of the signature.
          std::string type, contents;
          m.peekType(type, contents);
          answered = type;
        }));
    if (!method.outSignature.empty()) {
      EXPECT_EQ(answered, method.outSignature.substr(0, 1));
    }

    // One argument of the wrong type: refused as invalid, before the method does anything.
    if (method.inSignature.empty()) continue;
    try {
      // The body is a string followed by a double. It differs from a signature such as "u" at the
      // first value, and from "s" or "ss" at the second, so methods that begin with a string are
      // covered as well.
      client.call(method.interface, method.name, [](sdbus::Message& m) { m << std::string("bad") << 7.5; }, {});
      ADD_FAILURE() << "a call with bad arguments was answered";
    } catch (const sdbus::Error& e) {
      EXPECT_EQ(e.getName(), "org.freedesktop.DBus.Error.InvalidArgs");
    }
  }
  // 89 methods less these 17 leaves 72 for the other interface, so the timer set-up left out of
  // the total belongs to this one.
  EXPECT_EQ(newSoftware, 17);
}

// Equal property-list values, each described when they differ.
::testing::AssertionResult SameValue(const char* left, const char* right, const plist::Value& a, const plist::Value& b) {
  // EXPECT_PRED_FORMAT2 passes the source text of both expressions as `left` and `right`, so a
  // failure names what was compared and prints both values in full.
  if (a == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << left << " is " << a.describe() << "\n" << right << " is " << b.describe();
}

// The results of a reply, one value for each complete type of `signature` (an absent
// result is its flag followed by the empty value).
plist::Array readResults(sdbus::Message& m, const std::string& signature) {
  // Each extraction moves the message on, so the types must be read in the order of the signature.
  // A reply of "bs" without a result becomes {false, ""}. A type without a reader consumes
  // nothing, and values after it would then be read from the wrong place; the added failure marks
  // that case.
  plist::Array out;
  for (const auto& type : completeTypes(signature)) {
    if (type == "b") {
      bool v = false;
      m >> v;
      out.emplace_back(v);
    } else if (type == "i") {
      std::int32_t v = 0;
      m >> v;
      // Narrow integers are widened to 64 bits, so that "i", "q" and "x" results all end up as the
      // same kind of value and compare alike with the expected ones.
      out.emplace_back(std::int64_t(v));
    } else if (type == "q") {
      std::uint16_t v = 0;
      m >> v;
      out.emplace_back(std::int64_t(v));
    } else if (type == "x") {
      std::int64_t v = 0;
      m >> v;
      out.emplace_back(v);
    } else if (type == "s") {
      std::string v;
      m >> v;
      out.emplace_back(v);
    } else if (type == "a{sv}") {
      out.emplace_back(ipc::DaemonAccessClient::readDictionary(m));
    } else if (type == "v") {
      out.emplace_back(ipc::UserInfoCodec::readVariant(m));
    } else if (type == "aa{sv}") {
      // The list is kept as one nested array, so that the outer array still has one element for
      // each complete type, however many dictionaries came.
      plist::Array records;
      for (auto& record : ipc::DaemonAccessClient::readDictionaries(m)) records.emplace_back(std::move(record));
      out.emplace_back(std::move(records));
    } else {
      ADD_FAILURE() << "no reader for result type " << type;
    }
  }
  return out;
}

// Well-typed arguments with values that name nothing (unknown products and models, unit 0,
// the largest and smallest numbers, empty texts): the agent's readers take them and each
// method answers what it answers for an absent device, plug-in or task.
TEST_F(DaemonBusTest, WellTypedArgumentsThatNameNothingGetTheAnswersForAnAbsentDevice) {
  ServedAgent agent(bus->address());
  ipc::DaemonAccessClient client(bus->address());
  std::map<std::string, DaemonAccessServer::MethodInfo> byName;
  // The cases below give a method's name alone; its interface and result signature come from this
  // map.
  for (const auto& method : DaemonAccessServer::methods()) byName.emplace(method.name, method);
  using Args = std::function<void(sdbus::Message&)>;
  // The fixed-width types choose "u" or "i" on the wire. As constants they can also be used in the
  // lambdas below that capture nothing.
  constexpr std::uint32_t kUnknown = 0x12345678, kLargest = 0xFFFFFFFF;
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max(),
                         kLeast = std::numeric_limits<std::int32_t>::min();
  const std::string guid = "0123abcd-0000-0000-0000-00000000abcd";
  // Package folders are named by the product in at least eight hexadecimal digits, followed by the
  // model in at least four where it is not 0. Product 0x1234 with model 2 gives 0x00001234_0x0002,
  // product 0 with model 0 gives 0x00000000, and the largest pair gives 0xFFFFFFFF_0xFFFFFFFF.
  const std::string dataFolder = (agent.rig().folder / "support" / "DeviceData").string();
  // An absent dictionary still travels as an empty one behind its false flag, so that the reply
  // keeps its signature.
  const plist::Value none = plist::Dictionary{};
  struct Case {
    std::string method;
    Args args;
    // One value for each complete result type, in the form readResults returns. Methods with an
    // optional result therefore list two values, the flag and the content.
    plist::Array expected;
  };
  const std::vector<Case> cases = {
      {"getDeviceInfoByPid", [](auto& m) { m << std::uint32_t(0); }, {false, none}},
      {"getDeviceInfoByPid", [](auto& m) { m << kLargest; }, {false, none}},
      {"getProfilesListForPidUnitId", [](auto& m) { m << kUnknown << std::uint32_t(0); }, {plist::Array{}}},
      {"addProfileForPidUnitIdWithNameWithBundleIdWithAppPath",
       [](auto& m) { m << kUnknown << std::uint32_t(0) << std::string() << std::string() << std::string(); },
       {false}},
      {"removeProfileForPidUnitIdWithAppPath", [](auto& m) { m << kLargest << kLargest << std::string("/"); },
       {false}},
      {"getCurrentHostIndexForPidUnitId", [](auto& m) { m << kUnknown << std::uint32_t(0); }, {-1}},
      {"getPairedHostIndexForPidUnitId", [](auto& m) { m << kLargest << kLargest; }, {-1}},
      {"isUSBCableAttachedForDeviceWithUnitId", [](auto& m) { m << kUnknown << std::uint32_t(0); }, {false}},
      {"convertedSpeedForModelIdUnitId", [](auto& m) { m << kMost << kUnknown << std::uint32_t(0); }, {0}},
      {"convertedSpeedForModelIdUnitId", [](auto& m) { m << kLeast << kLargest << kLargest; }, {0}},
      {"defaultAssignmentDataForTask", [](auto& m) { m << kLeast; }, {false, none}},
      {"getPackagePathForDeviceIdForExtendedModelId", [](auto& m) { m << kLargest << kLargest; },
       {true, dataFolder + "/0xFFFFFFFF_0xFFFFFFFF"}},
      {"getPackagePathForDeviceIdForExtendedModelId", [](auto& m) { m << std::uint32_t(0) << std::uint32_t(0); },
       {true, dataFolder + "/0x00000000"}},
      {"getPackagePathForDeviceIdForExtendedModelIdCreateIfNeeded",
       [](auto& m) { m << kLargest << std::uint32_t(0) << true; }, {true, dataFolder + "/0xFFFFFFFF"}},
      // A product without defaults has none.
      {"getDefaultDeviceSettings", [](auto& m) { m << kUnknown; }, {none}},
      {"getManifestFilePathForModelIdManifestNamePluginGUID",
       [](auto& m) { m << kLargest << std::string() << std::string(); }, {false, ""}},
      {"languagesFolderForPluginGUID", [](auto& m) { m << std::string(); }, {false, ""}},
      {"getPluginInfoAtIndexWithModelId", [](auto& m) { m << kLeast << kLargest; }, {false, none}},
      {"getPluginInfoAtIndexWithModelId", [](auto& m) { m << kMost << std::uint32_t(0); }, {false, none}},
      {"getPluginInfoForApplicationPath", [](auto& m) { m << std::string(); }, {false, none}},
      // No profiles stored for the unit: code 0.
      {"isPluginInstalledForModelIdUnitIdMatchGUID",
       [&](auto& m) { m << guid << kUnknown << std::uint32_t(0) << true; }, {0}},
      {"isCampaignDevice", [](auto& m) { m << kLargest; }, {false}},
      {"titleTextForDevice", [](auto& m) { m << std::uint32_t(0); }, {false, ""}},
      {"infoTextForDevice", [](auto& m) { m << kUnknown; }, {false, ""}},
      {"imagePathForDevice", [](auto& m) { m << kLargest; }, {false, ""}},
      {"cancelButtonTextForDevice", [](auto& m) { m << std::uint32_t(0); }, {false, ""}},
      {"okButtonTextForDevice", [](auto& m) { m << kLargest; }, {false, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    // `at` throws for a name the server does not offer, so a renamed method ends the test instead
    // of being passed over.
    const auto& method = byName.at(c.method);
    // Declared afresh for each case: if a call throws, the comparison sees an empty array and not
    // the answer of the case before.
    plist::Array answered;
    EXPECT_NO_THROW(client.call(method.interface, method.name, c.args,
                                [&](sdbus::Message& m) { answered = readResults(m, method.outSignature); }));
    EXPECT_PRED_FORMAT2(SameValue, answered, c.expected);
  }
  // The case with CreateIfNeeded asked for this folder with model 0 and its flag true. Its reply
  // carries just the path, which would look the same if the folder had not been made.
  EXPECT_TRUE(std::filesystem::is_directory(dataFolder + "/0xFFFFFFFF"));
}

// A device's package folder and the data folders made for it are the user's alone, whatever
// the umask.
TEST_F(DaemonBusTest, PackageFoldersItMakesAreForTheUserAlone) {
  ServedAgent agent(bus->address());
  ipc::DaemonAccessClient client(bus->address());
  const std::filesystem::path support = agent.rig().folder / "support";
  std::optional<std::string> path;
  {
    // The umask belongs to the whole process, which the test shares with the served agent, so it
    // also applies to folders the agent makes on its own loop. The block keeps the change to this
    // one call.
    corv::testing::ScopedUmask open;
    client.call(kDaemonAccessInterface, "getPackagePathForDeviceIdForExtendedModelIdCreateIfNeeded",
                [](sdbus::Message& m) { m << std::uint32_t(0x4082) << std::uint32_t(3) << true; },
                [&](sdbus::Message& m) { path = ipc::DaemonAccessClient::readOptionalString(m); });
  }
  // An assertion that ends the test, because the path is dereferenced below. Comparing the
  // optional itself also covers a reply without a path.
  ASSERT_EQ(path, (support / "DeviceData" / "0x00004082_0x0003").string());
  for (const auto& folder : {support, support / "DeviceData", std::filesystem::path(*path)})
    EXPECT_EQ(corv::testing::permissionBits(folder), 0700) << folder;
}

// Settings writes with dictionaries that are empty, nested or hold the extreme numbers, for
// the global settings (the unit id ignored) and for a unit of a product (unit 0 and the
// largest unit alike): every top-level key given replaces the stored one, the other keys
// stay, an empty dictionary changes nothing.
TEST_F(DaemonBusTest, SettingsWritesOfEmptyNestedAndExtremeDictionariesReplaceTheirKeysOnly) {
  ServedAgent agent(bus->address());
  ipc::DaemonAccessClient client(bus->address());
  const plist::Dictionary nested{
      {"outer", plist::Dictionary{{"inner", plist::Array{1, plist::Dictionary{{"deepest", true}}}}}}};
  // The values sit at the edges of what the encoding must carry unchanged: the largest unsigned
  // number does not fit a signed 64-bit integer, and 5e-324 is the smallest positive double, which
  // any rounding on the way would turn into 0.
  const plist::Dictionary extremes{{"most", std::numeric_limits<std::int64_t>::max()},
                                   {"least", std::numeric_limits<std::int64_t>::min()},
                                   {"largest", std::numeric_limits<std::uint64_t>::max()},
                                   {"tiny", 5e-324}};
  // Puts a plain number where `nested` stored a dictionary under the same key, which tells
  // replacing a key from merging into it.
  const plist::Dictionary replacement{{"outer", 5}};
  // The expected outcome, computed apart from the agent: the writes are applied in order to a
  // copy, one top-level key at a time, and a later write wins. With nested, extremes and
  // replacement, "outer" ends as 5, the four extreme numbers are added and all other keys stay.
  const auto withKeys = [](plist::Dictionary settings, const std::vector<plist::Dictionary>& writes) {
    for (const auto& write : writes)
      for (const auto& [key, value] : write) settings.set(key, value);
    return settings;
  };

  client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF);  // the first read after creation merges the defaults once
  const auto global = client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF);
  // Reading with another unit id must give the same dictionary, since the global settings have no
  // units.
  EXPECT_PRED_FORMAT2(SameValue, client.getDeviceSettingsUnitId(0xFFFF, 0), global);
  client.setDeviceSettingsUnitIdSettings(0xFFFF, 0, {});
  EXPECT_PRED_FORMAT2(SameValue, client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF), global);
  // Three different unit ids are used on purpose. All the writes must meet in the one set of
  // global settings that is read back below.
  client.setDeviceSettingsUnitIdSettings(0xFFFF, 0x12345678, nested);
  client.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFFFFFF, extremes);
  client.setDeviceSettingsUnitIdSettings(0xFFFF, 0, replacement);
  EXPECT_PRED_FORMAT2(SameValue, client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF),
                      withKeys(global, {nested, extremes, replacement}));

  for (const std::uint32_t unit : {0u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(unit);
    client.setDeviceSettingsUnitIdSettings(0x4082, unit, nested);
    const auto stored = client.getDeviceSettingsUnitId(0x4082, unit);
    // Nothing was read for this unit before the write, so the test does not know its other keys.
    // Applying `nested` to what was read must change nothing, which holds just when the written
    // keys are already there with equal values. The same reading then serves as the base for the
    // next steps.
    EXPECT_PRED_FORMAT2(SameValue, stored, withKeys(stored, {nested}));
    client.setDeviceSettingsUnitIdSettings(0x4082, unit, {});
    EXPECT_PRED_FORMAT2(SameValue, client.getDeviceSettingsUnitId(0x4082, unit), stored);
    client.setDeviceSettingsUnitIdSettings(0x4082, unit, extremes);
    client.setDeviceSettingsUnitIdSettings(0x4082, unit, replacement);
    // The base already holds "outer" as a dictionary from the first write. After both writes it
    // must be 5, next to the four extreme numbers.
    const auto expected = withKeys(stored, {extremes, replacement});
    EXPECT_PRED_FORMAT2(SameValue, client.getDeviceSettingsUnitId(0x4082, unit), expected);
    // Without a device object the per-application read is the plain unit settings.
    plist::Dictionary perApplication;
    client.call(kDaemonAccessInterface, "getDeviceSettingsUnitIdForAppPathForSettingsGroup",
                [&](sdbus::Message& m) { m << std::uint32_t(0x4082) << unit << std::string() << std::string(); },
                [&](sdbus::Message& m) { perApplication = ipc::DaemonAccessClient::readDictionary(m); });
    EXPECT_PRED_FORMAT2(SameValue, perApplication, expected);
  }
}

TEST_F(DaemonBusTest, SettingsRoundTripAndAbsentResultsCarryTheirFlag) {
  ServedAgent agent(bus->address());
  ipc::DaemonAccessClient client(bus->address());
  EXPECT_EQ(client.getDaemonVersion(), "10.26.0");

  client.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, plist::Dictionary{{"lowBatteryOsd", false}});
  // A oneway call is done when a later call is answered: calls are served in order.
  auto global = client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF);
  // The fallback is the opposite of the value written, so a missing key fails here just as a wrong
  // value does.
  EXPECT_EQ(global.getBool("lowBatteryOsd", true), false);

  // The client turns the reply's false flag into nullopt, so an absent device differs from one
  // with an empty description.
  EXPECT_EQ(client.getDeviceInfoByPid(0x4082), std::nullopt);
  EXPECT_TRUE(client.getDeviceInfoList().empty());

  std::optional<std::string> path;
  client.call(kDaemonAccessInterface, "getPackagePathForDeviceIdForExtendedModelId",
              [](sdbus::Message& m) { m << std::uint32_t(0x1234) << std::uint32_t(2); },
              [&](sdbus::Message& m) { path = ipc::DaemonAccessClient::readOptionalString(m); });
  ASSERT_TRUE(path);
  EXPECT_THAT(*path, ::testing::EndsWith("/DeviceData/0x00001234_0x0002"));

  // Manifest names that leave the plug-in's folder are refused.
  for (const char* name : {"../tools.json", "a/b.json", ".."}) {
    // Starts with a text that no reply gives, so nullopt can come just from a reply that was read
    // and whose flag was false. The names tried climb out of the folder, go down into a subfolder,
    // or are the parent folder itself. Each gets an absent result and not an error.
    std::optional<std::string> manifest = "unset";
    client.call(kDaemonAccessInterface, "getManifestFilePathForModelIdManifestNamePluginGUID",
                [&](sdbus::Message& m) {
                  m << std::uint32_t(0x4082) << std::string(name) << std::string("0123abcd-0000-0000-0000-00000000abcd");
                },
                [&](sdbus::Message& m) { manifest = ipc::DaemonAccessClient::readOptionalString(m); });
    EXPECT_EQ(manifest, std::nullopt) << name;
  }

  // Reloading an executable that is not a known plug-in's is refused.
  EXPECT_THROW(client.call(kDaemonAccessInterface, "reloadPluginWithModelIdWithExecutablePath",
                           [](sdbus::Message& m) {
                             // The GUID and product are well formed, and the path names a usual
                             // system executable, so the refusal has to come from the path not
                             // belonging to a known plug-in.
                             m << std::string("0123abcd-0000-0000-0000-00000000abcd") << std::uint32_t(0x4082)
                               << std::string("/bin/sh");
                           },
                           {}),
               sdbus::Error);
}

TEST_F(DaemonBusTest, BackupsAreNamedByCloudIdentifiersNeverByLocalFiles) {
  struct Backend : AccountBackend {
    std::vector<std::string> paths;
    // Runs on the agent's loop. It records the string arguments alone, so numbers that may come
    // with a request do not show up in the list, and it leaves each request without a reply.
    void request(const std::string&, const plist::Array& arguments, const std::string&, Reply) override {
      for (const auto& a : arguments)
        if (a.asString()) paths.push_back(*a.asString());
    }
  };
  auto backend = std::make_shared<Backend>();
  ServedAgent agent(bus->address(), nullptr, [&](Neighbours& n) { n.account = backend; });
  ipc::DaemonAccessClient client(bus->address());
  // The refused forms are a second leading slash (an absolute local path), a home-relative name, a
  // file URL, a step to the parent folder, and a name with nothing left after the optional slash.
  // Those that allow it are tried both with and without the one leading slash a listed name may
  // have.
  for (const char* path : {"//home/someone/.ssh/id_rsa", "~/x", "/~/x", "file:///etc/passwd", "/file:///etc/passwd",
                           "backups/../../x", "/", ""}) {
    try {
      client.call(kDaemonAccessInterface, "SSODeleteBackUpAtPathWithRequest",
                  [&](sdbus::Message& m) { m << std::string(path) << std::string("req"); }, {});
      ADD_FAILURE() << "accepted " << path;
    } catch (const sdbus::Error& e) {
      EXPECT_EQ(e.getName(), "org.freedesktop.DBus.Error.InvalidArgs") << path;
    }
  }
  // A name as the listing gives it (one leading "/") or without that "/" is passed on as sent.
  for (const char* path : {"backups/4082/2026-12-18", "/Linux/12/c0ffee/4082/0/20261218T101500Z/quill-desk"}) {
    client.call(kDaemonAccessInterface, "SSORestoreBackUpForDeviceSerialPathRequest",
                [&](sdbus::Message& m) {
                  m << std::uint32_t(0x4082) << std::uint32_t(7) << std::string(path) << std::string("req");
                },
                {});
  }
  std::vector<std::string> paths;
  // The list is filled on the agent's loop, so it is copied there as well.
  agent.onLoop([&] { paths = backend->paths; });
  // The same backend was in place for the refused names, so an exact list also shows that none of
  // them, nor their request ids, got through. The leading slash of the second name is kept.
  EXPECT_THAT(paths, ::testing::ElementsAre("backups/4082/2026-12-18", "req",
                                            "/Linux/12/c0ffee/4082/0/20261218T101500Z/quill-desk", "req"));
}

TEST_F(DaemonBusTest, LogCollectionRepliesWhenItsScriptEndsWhileOtherCallsAreServed) {
  ServedAgent agent(bus->address());
  // The script waits for the test on a FIFO, then reports its arguments.
  const auto scripts = agent.rig().folder / "resources" / "Scripts";
  std::filesystem::create_directories(scripts);
  const auto fifo = agent.rig().folder / "release";
  // Opening a FIFO for reading blocks until something opens it for writing. This holds the script
  // at its `read` for as long as the test wants, without relying on sleeps.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  {
    std::ofstream script(scripts / "collectLogFiles.sh");
    // The marker file is made before the script opens the FIFO, so once it exists the script has
    // begun and is at, or about to reach, the point where it waits.
    script << ": > '" << (agent.rig().folder / "started").string() << "'\n"
           << "read line < '" << fifo.string() << "'\necho \"collected $1 $3\"\n";
  }
  std::promise<void> collected;
  // The call blocks until the agent replies, so it needs a thread and a client of its own. The
  // promise is fulfilled after the reply, which makes it the sign that the collection was
  // answered.
  std::thread caller([&] {
    ipc::DaemonAccessClient client(bus->address());
    client.call(kDaemonAccessInterface, "collectLogsFromDate", [](sdbus::Message& m) { m << 1.8e9; }, {});
    collected.set_value();
  });
  // While the script runs, the agent answers others.
  for (auto until = std::chrono::steady_clock::now() + corv::testing::patience();
       std::chrono::steady_clock::now() < until && !std::filesystem::exists(agent.rig().folder / "started");)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // This must be settled before the FIFO is opened for writing below: without a script reading
  // from it, that open would block for good. The thread is joined first, because destroying a
  // joinable std::thread ends the process.
  if (!std::filesystem::exists(agent.rig().folder / "started")) {
    caller.join();  // without its script the call ends at once
    FAIL() << "the log-collection script did not start";
  }
  ipc::DaemonAccessClient other(bus->address());
  EXPECT_EQ(other.getDaemonVersion(), "10.26.0");
  auto done = collected.get_future();
  // A wait of zero seconds just asks for the state. The version call has been answered by now, so
  // a timeout here shows that the collection is still pending and did not hold up the other
  // caller.
  EXPECT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  // The temporary stream opens the FIFO, writes one line and closes it at the end of the
  // statement. The line ends the script's `read`.
  std::ofstream(fifo) << "go\n";  // lets the script end
  EXPECT_EQ(done.wait_for(corv::testing::patience()), std::future_status::ready);
  caller.join();
}

// A caller that sends setDeviceSettings without waiting and has left the bus before the
// agent asks for its user (the agent's loop is held until the bus has forgotten it): where
// only this user reaches the bus, the call is served; where other users may connect, it is
// refused. Either way the log names the method and the caller.
TEST_F(DaemonBusTest, AOneWayCallWhoseCallerHasLeftIsServedOnlyWhereNoOtherUserReachesTheBus) {
  using Users = ipc::testing::PrivateBus::Users;
  struct Case {
    Users users;
    bool stored;
    std::string logged;
  };
  for (const Case& c : {Case{Users::kOwnerOnly, true, "served setDeviceSettingsUnitIdSettings from "},
                        Case{Users::kEveryone, false, "refused setDeviceSettingsUnitIdSettings from "}}) {
    SCOPED_TRACE(c.logged);
    // Replaces the fixture's bus for this round. The client and the agent are declared inside the
    // loop, so both are gone before the next round takes their bus away.
    bus = std::make_unique<ipc::testing::PrivateBus>(c.users);
    ServedAgent agent(bus->address());
    std::vector<std::string> lines;
    std::string caller;
    bool forgotten = false;
    // The whole sequence is one piece of work on the agent's loop. The agent cannot look at the
    // call until it returns, and by then the caller has sent, disconnected and been forgotten by
    // the bus. Split into several pieces, the agent could ask for the user while the caller was
    // still connected.
    agent.onLoop([&] {
      setAgentLogSink([&](const std::string&, int, const std::string& line) { lines.push_back(line); });
      caller = setGlobalSettingsAndLeave(bus->address(), plist::Dictionary{{"lowBatteryOsd", false}});
      forgotten = waitUntilTheBusForgets(bus->address(), caller);
    });
    // Checked out here because ASSERT_TRUE returns from the function it stands in; within the
    // lambda it would not end the test.
    ASSERT_TRUE(forgotten);
    // A later caller is served after it: its user is asked for after the first one's.
    ipc::DaemonAccessClient client(bus->address());
    // The write sets the key to false. Where it was stored the read gives false, which equals
    // !true; where it was refused the read gives true, which equals !false.
    EXPECT_EQ(client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF).getBool("lowBatteryOsd", true), !c.stored);
    // The sink refers to `lines`, which is written on the loop. Removing it there first means that
    // nothing is still appending when the list is read, or after it has gone.
    agent.onLoop([&] { setAgentLogSink({}); });
    EXPECT_THAT(lines, ::testing::Contains(::testing::HasSubstr(c.logged + caller)));
    EXPECT_EQ(agent.refused(), c.stored ? 0u : 1u);
  }
}

TEST_F(DaemonBusTest, CallsOfAnotherUserAreRefusedAndChangeNothing) {
  // With this check the test's own client is taken for a caller of another user, whose id is this
  // user's plus 1000, as the log lines examined below state it. No second account is needed.
  ServedAgent agent(bus->address(), std::make_unique<ipc::testing::ForeignSenderCheck>(std::vector<std::string>{}));
  std::vector<std::string> lines;
  agent.onLoop([&] {
    setAgentLogSink([&](const std::string&, int, const std::string& line) { lines.push_back(line); });
  });
  ipc::DaemonAccessClient client(bus->address());
  try {
    client.getDaemonVersion();
    ADD_FAILURE() << "a foreign caller was answered";
  } catch (const sdbus::Error& e) {
    EXPECT_EQ(e.getName(), "org.freedesktop.DBus.Error.AccessDenied");
  }
  EXPECT_THROW(client.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, plist::Dictionary{{"lowBatteryOsd", false}}),
               sdbus::Error);
  // The refused read and the refused write each count once.
  EXPECT_EQ(agent.refused(), 2u);
  bool stored = true;
  agent.onLoop([&] {
    // Read directly from the agent's settings on its loop, since any call through the bus would be
    // refused as well. The value is still true if the refused write of false changed nothing.
    stored = agent.rig().settings->accessGlobalSettings().getBool("lowBatteryOsd", true);
    setAgentLogSink({});
  });
  EXPECT_TRUE(stored);
  // Each refusal is logged with the method's name.
  const std::string user = "its connection is of user " + std::to_string(::geteuid() + 1000);
  EXPECT_THAT(lines, ::testing::Contains(::testing::AllOf(::testing::HasSubstr("refused getDaemonVersion from :"),
                                                          ::testing::HasSubstr(user))));
  EXPECT_THAT(lines, ::testing::Contains(::testing::AllOf(
                         ::testing::HasSubstr("refused setDeviceSettingsUnitIdSettings from :"), ::testing::HasSubstr(user))));
}

TEST_F(DaemonBusTest, AccountRequestsAreAnsweredByTheReplyNotificationAndSecretsStayOutOfTheLog) {
  struct Backend : AccountBackend {
    std::vector<std::string> operations;
    void request(const std::string& operation, const plist::Array&, const std::string&, Reply reply) override {
      operations.push_back(operation);
      // Replies at once, from inside the request, so the notification for it is posted on the
      // agent's loop while the call is being handled.
      reply(plist::Dictionary{{"succeeded", true}});
    }
  };
  auto backend = std::make_shared<Backend>();
  ServedAgent agent(bus->address(), nullptr, [&](Neighbours& n) { n.account = backend; });
  std::vector<std::string> lines;
  agent.onLoop([&] {
    setAgentLogLevel(4);
    setAgentLogSink([&](const std::string&, int, const std::string& line) { lines.push_back(line); });
  });
  // Makes the agent drop the sign-in request. Its call below still returns without an error, but
  // the request neither reaches the backend nor leads to a notification, so the sign-up alone
  // shows in both lists.
  agent.rig().userDefaults->set("sso.discard.request", "signin.email");
  ipc::DaemonAccessClient client(bus->address());
  const std::vector<std::uint8_t> cipher{0xde, 0xad, 0xbe, 0xef};
  client.call(kDaemonAccessInterface, "SSOSignInWithEmailPasswordRequest",
              [&](sdbus::Message& m) { m << std::string("someone@example.com") << cipher << std::string("req-1"); }, {});
  client.call(kDaemonAccessInterface, "SSOSignUpWithEmailPasswordFirstNameLastNameRequest",
              [&](sdbus::Message& m) {
                m << std::string("someone@example.com") << cipher << std::string("Ada") << std::string("Byron")
                  << std::string("req-2");
              },
              {});
  std::vector<ipc::Notification> posted;
  agent.onLoop([&] {
    setAgentLogSink({});
    // Copied on the loop, where the notifications are posted. Both calls have returned by now, so
    // whatever they posted while being handled is included.
    posted = agent.rig().notifications.posted();
  });
  EXPECT_THAT(backend->operations, ::testing::ElementsAre("signUpWithEmail"));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].name, kNotificationSSOMessaging);
  EXPECT_EQ(posted[0].userInfo.getString("request"), "req-2");
  EXPECT_EQ(posted[0].userInfo.getString("reason"), "response");
  // Both requests carried the address, so the lines logged for the dropped sign-in are covered as
  // well as those for the sign-up.
  for (const auto& line : lines) EXPECT_EQ(line.find("someone@example.com"), std::string::npos) << line;
}

TEST_F(DaemonBusTest, AnAccountRequestsCallerIsKnownUntilItsReplyHasGone) {
  struct Backend : AccountBackend {
    std::map<std::string, Reply> waiting;
    void request(const std::string&, const plist::Array&, const std::string& requestId, Reply reply) override {
      // Keeps the reply under its request id and does not call it, so the test decides when the
      // request ends. The bus call itself returns meanwhile; the account's answer is separate from
      // it.
      waiting[requestId] = std::move(reply);
    }
  };
  auto backend = std::make_shared<Backend>();
  ServedAgent agent(bus->address(), nullptr, [&](Neighbours& n) { n.account = backend; });
  ipc::DaemonAccessClient client(bus->address());
  client.call(kDaemonAccessInterface, "SSORestoreBackUpForDeviceSerialPathRequest",
              [&](sdbus::Message& m) {
                m << std::uint32_t(0x4082) << std::uint32_t(1) << std::string("/Linux/12/c0ffee/4082/0/x/quill")
                  << std::string("RESTORE-W");
              },
              {});
  std::optional<std::string> whileWaiting, other, afterReply;
  // Looks up, replies and looks up again in one piece of work on the loop. The caller must
  // therefore be forgotten by the time the reply function returns, not at some later turn of the
  // loop.
  agent.onLoop([&] {
    whileWaiting = agent.rig().api->callerOfSsoRequest("RESTORE-W");
    other = agent.rig().api->callerOfSsoRequest("RESTORE-X");
    // `at` throws if the request never reached the backend, where operator[] would make an empty
    // reply and call that.
    backend->waiting.at("RESTORE-W")(plist::Dictionary{{"succeeded", true}});
    afterReply = agent.rig().api->callerOfSsoRequest("RESTORE-W");
  });
  ASSERT_TRUE(whileWaiting);
  // rfind with position 0 tests for a prefix. Unique bus names begin with a colon, as in ":1.7",
  // and well-known names never do.
  EXPECT_EQ(whileWaiting->rfind(":", 0), 0u) << *whileWaiting;  // a unique bus name
  // Asked while the other request was still waiting, so the lookup goes by the request id and does
  // not just give the latest caller.
  EXPECT_EQ(other, std::nullopt);
  EXPECT_EQ(afterReply, std::nullopt);
}

}  // namespace
}  // namespace agent::testing
