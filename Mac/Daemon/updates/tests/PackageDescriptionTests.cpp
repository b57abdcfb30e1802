// Every kind of package: its values, its query strings, its equality; the device data's
// version from its file; a pending package from its record.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/updates/SoftwarePackageKinds.h"
#include "Platform/plist/File.h"

namespace {

using namespace Corvane::KDeviceMgr::KUpdater::Package;
using Corvane::KDeviceMgr::KUpdater::Records::PendingUpdates::tagOfRecord;
using Description = std::shared_ptr<CCorvMgrPackagePackageDescription>;

// Checks each kind of package description against one table of expected values, then the agent
// package's device query strings, equality between descriptions, the version read from a property
// list, and the description made from a pending record. A row holds a maker and not a finished
// object, so each description is built inside the loop, under the trace that names its row. The
// makers return a shared pointer to the common base, so the getters and Compare are called through
// the base type. The tests share no state, and the one that writes a file does so in a temporary
// folder of its own.
struct Kind {
  const char* what;
  std::function<Description()> make;
  SoftwareId id;
  const char *name, *version, *extension;
  int rank;
  unsigned policy;
  // Kept as text because a set can be a comparison such as >0 as well as a single code such as 2.
  const char *success, *cancel, *failure;
  // Sixteen bits wide: the firmware made with 0x1b4082 is expected to answer 0x4082 here, though
  // its name keeps the whole id.
  std::uint16_t deviceId;
};

TEST(PackageDescriptions, EachKindAnswersItsValues) {
  // Declared before the table because the device data row captures it by reference. The missing
  // file puts that row on its fallback version, 0.0.
  const std::string ambrelMissing = "/nonexistent/Ambrel.plist";
  // Names are not all formed alike: firmware joins the id in hex, _fw_bt_ and the last argument,
  // so 0x4082 and 2 give 4082_fw_bt_2. Video pads its id to four digits (0001_video), while image
  // does not (1_image). Firmware alone has rank -1 and a cancel code.
  const Kind kinds[] = {
      {"agent", [] { return std::make_shared<CCorvMgrPackagePackageDescription>(); }, SoftwareId::CorvMgr, "corvmgr",
       "10.26-49", "zip", 0, 0, "0", "", ">0", 0},
      {"first run", [] { return std::make_shared<CCorvMgrFirstRunPackageDescription>(); }, SoftwareId::CorvMgr,
       "firstrun", "10.26-49", "zip", 0, 0, "0", "", ">0", 0},
      {"firmware", [] { return std::make_shared<CKDeviceFirmwarePackageDescription>(0x4082, "RQM 41.01", 2); },
       SoftwareId::DeviceFirmware, "4082_fw_bt_2", "RQM 41.01", "zip", -1, 0, "0", "2", "1", 0x4082},
      {"firmware, wide id", [] { return std::make_shared<CKDeviceFirmwarePackageDescription>(0x1b4082, "1", 0); },
       SoftwareId::DeviceFirmware, "1b4082_fw_bt_0", "1", "zip", -1, 0, "0", "2", "1", 0x4082},
      {"video", [] { return std::make_shared<CKDeviceVideoPackageDescription>(1); }, SoftwareId::DeviceVideo,
       "0001_video", "10.26-49", "zip", 0, 1, "0", "", ">0", 1},
      {"image", [] { return std::make_shared<CKDeviceImagePackageDescription>(1); }, SoftwareId::DeviceImage,
       "1_image", "10.26-49", "zip", 0, 1, "0", "", ">0", 1},
      {"grelt", [] { return std::make_shared<CKDeviceGreltPackageDescription>(); }, SoftwareId::Grelt, "Grelt",
       "10.26-49", "zip", 0, 0, "0", "", ">0", 0},
      {"unknown device", [] { return std::make_shared<CUnknownDevicePackageDescription>(0xB023, 7); },
       SoftwareId::UnknownDevice, "", "10.26-49", "zip", 0, 0, "0", "", ">0", 0xB023},
      {"device data, no file", [&] { return std::make_shared<CAmbrelPackageDescription>(ambrelMissing); },
       SoftwareId::Ambrel, "Ambrel", "0.0", "zip", 0, 1, "0", "", ">0", 0},
      {"new-software settings", [] { return std::make_shared<CNewSoftwareSettingsPackageDescription>(); },
       SoftwareId::NewSoftwareSettings, "NewSoftwareSettings", "0.0", "json", 0, 1, "0", "", ">0", 0},
      {"successor", [] { return std::make_shared<CCorvVelmoraPackagePackageDescription>(); }, SoftwareId::CorvVelmora,
       "corvvelmora", "0.0", "zip", 0, 1, "0", "", ">0", 0},
      {"newer devices", [] { return std::make_shared<CNewNonBrivelDevicesPackageDescription>(); },
       SoftwareId::NewNonBrivelDevices, "npidevices", "0.0", "json", 0, 1, "0", "", ">0", 0},
      {"config data", [] { return std::make_shared<CConfigDrivenDataPackageDescription>(); },
       SoftwareId::ConfigDrivenData, "configdialogpackage", "0.0", "json", 0, 1, "0", "", ">0", 0},
      {"config image", [] { return std::make_shared<CConfigDrivenImagePackageDescription>("banner_a"); },
       SoftwareId::ConfigDrivenImage, "banner_a", "0.0", "png", 0, 1, "0", "", ">0", 0},
  };
  for (const Kind& kind : kinds) {
    // The EXPECT checks below do not stop the loop, so a failure needs the row's label to show
    // which kind it belongs to.
    SCOPED_TRACE(kind.what);
    const Description d = kind.make();
    EXPECT_EQ(d->GetSoftwareId(), kind.id);
    EXPECT_EQ(d->GetProductName(), kind.name);
    EXPECT_EQ(d->GetProductVersion(), kind.version);
    EXPECT_EQ(d->GetProductExtension(), kind.extension);
    EXPECT_EQ(d->GetPackageRank(), kind.rank);
    EXPECT_EQ(d->GetAutomaticUpdatePolicy(), kind.policy);
    EXPECT_EQ(d->GetSuccessResultCodeSet(), kind.success);
    EXPECT_EQ(d->GetCancelResultCodeSet(), kind.cancel);
    EXPECT_EQ(d->GetFailureResultCodeSet(), kind.failure);
    EXPECT_EQ(d->GetDeviceId(), kind.deviceId);
    // From here on the expected values do not vary with the kind, so they are literals and not
    // columns of the table.
    EXPECT_EQ(d->GetBrand(), "corvane");
    EXPECT_EQ(d->GetBusinessName(), "controldevices");
    EXPECT_EQ(d->GetApplicationName(), "corvmgr");
    // The application's version stays the same even where the package's own version is 0.0 or a
    // firmware version.
    EXPECT_EQ(d->GetApplicationVersion(), "10.26-49");
    EXPECT_EQ(d->GetTargetDirectory(), "");
    EXPECT_TRUE(d->GetQueryStrings().empty());
    EXPECT_TRUE(d->Compare(d.get()));
    // Null is an accepted argument and compares unequal, so a caller need not test for it first.
    EXPECT_FALSE(d->Compare(nullptr));
  }
}

TEST(PackageDescriptions, TheAgentPackageSendsItsDevicesAsQueryStrings) {
  CCorvMgrPackagePackageDescription ordered({1, 2}), reversed({2, 1}), wide({0x1b4082});
  // The position in the list gives the number in the key, and the id follows in hex, padded to
  // four digits: 1 in first place becomes hcd0=0001.
  EXPECT_EQ(ordered.GetQueryStrings(), (std::vector<std::string>{"hcd0=0001", "hcd1=0002"}));
  // An id wider than 16 bits is sent whole here, unlike the value GetDeviceId gives for a wide
  // firmware id.
  EXPECT_EQ(wide.GetQueryStrings(), (std::vector<std::string>{"hcd0=1b4082"}));
  // Order counts: both lists hold devices 1 and 2, but one sends hcd0=0001 and the other
  // hcd0=0002.
  EXPECT_FALSE(ordered.Compare(&reversed));
  // The cast gives the temporary a name-like form whose address can be taken. It lives until the
  // end of the full expression, which covers the call to Compare.
  EXPECT_TRUE(ordered.Compare(&static_cast<const IComparable&>(CCorvMgrPackagePackageDescription({1, 2}))));
}

TEST(PackageDescriptions, EqualOnlyWhenEveryValueAgrees) {
  using Make = std::function<Description()>;
  // The id is taken as 64 bits so that 0x14082 reaches the constructor uncut.
  auto firmware = [](std::uint64_t id, const char* version, std::uint16_t bus) -> Make {
    // Captures by copy because the arguments are gone when the maker runs. The version is copied
    // as a pointer only, which holds because the rows pass string literals.
    return [=] { return std::make_shared<CKDeviceFirmwarePackageDescription>(id, version, bus); };
  };
  struct Case {
    const char* what;
    Make a, b;
    bool equal;
  };
  // The firmware rows change one argument at a time. 0x4082 and 0x14082 share their low 16 bits,
  // so a comparison resting on the 16-bit device id would wrongly call them equal.
  const Case cases[] = {
      {"same firmware", firmware(0x4082, "12", 2), firmware(0x4082, "12", 2), true},
      {"other bus type", firmware(0x4082, "12", 2), firmware(0x4082, "12", 5), false},
      {"other version", firmware(0x4082, "12", 2), firmware(0x4082, "13", 2), false},
      {"same low 16 bits", firmware(0x4082, "12", 2), firmware(0x14082, "12", 2), false},
      {"image and video", [] { return std::make_shared<CKDeviceImagePackageDescription>(0x4082); },
       [] { return std::make_shared<CKDeviceVideoPackageDescription>(0x4082); }, false},
      {"agent and first run", [] { return std::make_shared<CCorvMgrPackagePackageDescription>(); },
       [] { return std::make_shared<CCorvMgrFirstRunPackageDescription>(); }, false},
      {"two config images", [] { return std::make_shared<CConfigDrivenImagePackageDescription>("a"); },
       [] { return std::make_shared<CConfigDrivenImagePackageDescription>("a"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two separate objects are built even for the equal rows, so equality cannot come from
    // comparing an object with itself.
    const Description a = c.a(), b = c.b();
    EXPECT_EQ(a->Compare(b.get()), c.equal);
    // Asked the other way round as well, since each side runs its own Compare and the answers must
    // agree.
    EXPECT_EQ(b->Compare(a.get()), c.equal);
  }
}

TEST(PackageDescriptions, DeviceDataVersionComesFromItsPropertyList) {
  corv::testing::TempDir folder;
  const auto file = folder / "Ambrel.plist";
  struct Case {
    const char* what;
    // Returns void because ASSERT_TRUE, used in the rows, can only leave a function without a
    // result.
    std::function<void()> write;
    const char* version;
  };
  // The rows share one file, and each leaves it in the state it tests; the last removes what the
  // earlier ones wrote. A version that is the number 7 is not turned into text: it falls back to
  // 0.0, as a missing key does.
  const Case cases[] = {
      {"version string",
       [&] { ASSERT_TRUE(plist::writePropertyListFile(file, plist::Dictionary{{"version", std::string("7.3")}})); },
       "7.3"},
      {"no version", [&] { ASSERT_TRUE(plist::writePropertyListFile(file, plist::Dictionary{{"other", 1}})); }, "0.0"},
      {"version not a string",
       [&] { ASSERT_TRUE(plist::writePropertyListFile(file, plist::Dictionary{{"version", 7}})); }, "0.0"},
      {"an array", [&] { ASSERT_TRUE(plist::writePropertyListFile(file, plist::Array{std::string("7.3")})); }, "0.0"},
      {"no property list", [&] { std::ofstream(file) << "<plist><dict><key>version"; }, "0.0"},
      {"no file", [&] { std::filesystem::remove(file); }, "0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.write();
    // A new description is made after each write, so the version reflects the file as this row
    // left it.
    EXPECT_EQ(CAmbrelPackageDescription(file).GetProductVersion(), c.version);
  }
}

TEST(PackageDescriptions, APendingPackageAnswersFromItsRecord) {
  // The cancel set is not filled in below, and the description is expected to answer with an empty
  // one.
  tagOfRecord record;
  record.name = "4082_fw_bt_2";
  record.version = "RQM 41.01";
  record.extension = "zip";
  record.path = "/home/someone/.local/share/corvane/Updates";
  record.success = "0";
  record.failure = "1";
  record.rank = -1;
  const CPendingPackageDescription pending(record);
  EXPECT_EQ(pending.GetSoftwareId(), SoftwareId::Pending);
  EXPECT_EQ(pending.GetProductName(), record.name);
  EXPECT_EQ(pending.GetProductVersion(), record.version);
  EXPECT_EQ(pending.GetProductExtension(), "zip");
  // The kinds in the table answer with an empty target directory; a pending package takes its own
  // from the record's path.
  EXPECT_EQ(pending.GetTargetDirectory(), record.path);
  EXPECT_EQ(pending.GetSuccessResultCodeSet(), "0");
  EXPECT_EQ(pending.GetCancelResultCodeSet(), "");
  EXPECT_EQ(pending.GetFailureResultCodeSet(), "1");
  EXPECT_EQ(pending.GetPackageRank(), -1);
  // The name begins with 4082, but no device id is worked out from it.
  EXPECT_EQ(pending.GetDeviceId(), 0);
  EXPECT_EQ(pending.GetBrand(), "corvane");
  // Not the firmware it was downloaded as: another kind.
  const CKDeviceFirmwarePackageDescription firmware(0x4082, "RQM 41.01", 2);
  EXPECT_FALSE(pending.Compare(&firmware));
  EXPECT_TRUE(pending.Compare(&static_cast<const IComparable&>(CPendingPackageDescription(record))));
}

}  // namespace
