// "SilentUpdates.xml": the records the install outcomes change, byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvMgrUpdater/SilentUpdates.h"
#include "CorvMgrUpdater/tests/UpdaterTestSupport.h"

namespace {

using purvek::InstallResult;
using updater::testing::readText;
using updater::testing::writeText;

const std::string kHeader = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<updates>\n";
const std::string kVexa =
    "    <request name=\"VexaFirmware\" version=\"12.3\" extension=\"zip\" result=\"0\" status=\"0\" attempt=\"1\" "
    "path=\"/u/Updates\" success=\"0\" cance=\"2\" failure=\"1\" />\n";
const std::string kOther =
    "    <request name=\"Other\" version=\"1\" extension=\"zip\" result=\"0\" status=\"0\" attempt=\"0\" />\n";

TEST(SilentUpdatesRecord, InstallOutcomesChangeTheFirstMatchingRecordOnly) {
  struct Case {
    InstallResult result;
    int exitCode;
    std::string expected;  // the file afterwards
  };
  std::string inProgress = kVexa, failed = kVexa;
  inProgress.replace(inProgress.find("status=\"0\""), 10, "status=\"1\"");
  failed.replace(failed.find("result=\"0\" status=\"0\""), 21, "result=\"3\" status=\"2\"");
  std::string ready = kVexa;
  ready.replace(ready.find("status=\"0\""), 10, "status=\"2\"");
  const std::string original = kHeader + kVexa + kOther + kVexa + "</updates>\n";
  const std::vector<Case> cases{
      {InstallResult::Installed, 0, kHeader + kOther + kVexa + "</updates>\n"},
      {InstallResult::InProgress, 0, kHeader + inProgress + kOther + kVexa + "</updates>\n"},
      {InstallResult::FailedOtherwise, 3, kHeader + failed + kOther + kVexa + "</updates>\n"},
      {InstallResult::ReadyForInstallation, 0, kHeader + ready + kOther + kVexa + "</updates>\n"},
      {InstallResult::Cancelled, 2, original},
      {InstallResult::RequiresElevation, 0, original},
  };
  updater::testing::TemporaryFolder folder;
  purvek::RequestInfo request = updater::testing::sampleRequest();
  request.recordFolder = folder.path();
  const auto file = folder.path() / "SilentUpdates.xml";
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.result));
    writeText(file, original);
    purvek::SilentUpdates::LogResult(request, c.result, c.exitCode);
    EXPECT_EQ(readText(file), c.expected);
  }
}

TEST(SilentUpdatesRecord, NoRecordNoFolderOrAnUnreadableFileWriteNothing) {
  updater::testing::TemporaryFolder folder;
  purvek::RequestInfo request = updater::testing::sampleRequest();
  purvek::SilentUpdates::LogResult(request, InstallResult::FailedOtherwise, 1);  // no record folder
  request.recordFolder = folder.path();
  purvek::SilentUpdates::LogResult(request, InstallResult::FailedOtherwise, 1);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "SilentUpdates.xml"));
  writeText(folder.path() / "SilentUpdates.xml", "<updates><request");
  purvek::SilentUpdates::LogResult(request, InstallResult::Installed, 0);
  EXPECT_EQ(readText(folder.path() / "SilentUpdates.xml"), "<updates><request");
}

}  // namespace
