// The updater program itself, started as the agent starts it (the session's argument
// vector), on a private bus, against an HTTPS server of the test's own that serves a
// signed package.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "CorvMgrUpdater/tests/UpdaterTestSupport.h"
#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Daemon/updates/KExternalSoftwareUpdater.h"
#include "Mac/Daemon/updates/KPurvekSession.h"
#include "Mac/Daemon/updates/OsFlag.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "testing/https/TestCertificates.h"
#include "testing/Patience.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace {

namespace KUpdater = Corvane::KDeviceMgr::KUpdater;
using updater::testing::readText;
using updater::testing::writeText;

constexpr std::int64_t kNoUpdate = 0, kDownloadFailure = 2, kInstallSuccess = 3, kInstallFailure = 4;

class UpdaterProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<ipc::testing::PrivateBus>();
    const auto home = install.root.path();
    setVariable("DBUS_SESSION_BUS_ADDRESS", bus->address());
    setVariable("XDG_DATA_HOME", (home / "data").string());
    setVariable("XDG_CACHE_HOME", (home / "cache").string());
    setVariable("TMPDIR", (home / "tmp").string());
    std::filesystem::create_directories(home / "tmp");
    setVariable("CORV_UPDATER_TEST_CA_FILE", caFile.path());
    setVariable("CORV_UPDATER_TEST_SERVER", server.url());
    setVariable("CORV_UPDATER_TEST_PUBLIC_KEY", install.keyFile.string());
    setVariable("CORV_UPDATER_TEST_KEY_ROOT", home.string());
    setVariable("CORV_UPDATER_TEST_CHUNK_SIZE", "4096");

    ipc::DBusNotificationCenter::Options options;
    options.address = bus->address();
    center = std::make_unique<ipc::DBusNotificationCenter>(options);
    center->addObserver("com.corvane.corvmgr.updater_notification", loop, [this](const ipc::Notification& n) {
      posted.push_back(n);
      const auto code = n.userInfo.getInteger("ipc_result", -1);
      if (code == kNoUpdate || code == kInstallSuccess || code == kInstallFailure || code == kDownloadFailure)
        finished = true;
      if (finished && ended) loop.stop();
    });
    marker = home / "ran";
  }

  void TearDown() override {
    center.reset();
    for (const auto& [name, value] : saved) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

  void setVariable(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }

  // The request the agent makes for a firmware package, started the agent's way.
  void runUpdater(bool download) {
    auto session = KUpdater::KPurvekSession::CreateInstance(7, CORV_UPDATER_TEST_PROGRAM);
    session->SetApplication("CorvMgr", "2.4.1");
    session->SetBrand("Corvane");
    session->SetBusinessName("Peripherals");
    session->SetProduct("VexaFirmware", "12.3", "zip");
    session->SetParameter("success", "0", true);
    session->SetParameter("cancel", "2", true);
    session->SetParameter("failure", "1", true);
    session->SetParameter("uid", "");
    std::unique_ptr<purvek::Process> updater;
    KUpdater::KExternalSoftwareUpdater launcher(std::move(session),
                                                [&](std::unique_ptr<purvek::Process> p) { updater = std::move(p); });
    ASSERT_TRUE(download ? launcher.DownloadAndInstallUpdate() : launcher.InstallUpdate());
    ASSERT_TRUE(updater);
    updater->watchTermination(loop, [this](purvek::Process&) {
      ended = true;
      if (finished) loop.stop();
    });
    const auto guard = loop.addTimer(corv::testing::patience(), [this] { loop.stop(); });
    loop.run();
    guard->cancel();
    ASSERT_TRUE(ended && finished) << "the updater did not end with a final result";
    EXPECT_EQ(updater->getTerminationStatus(), 0);
  }

  // The request as the updater makes it, for the server's paths.
  purvek::PurvekRequest request() const {
    purvek::RequestInfo info = updater::testing::sampleRequest();
    info.userId.clear();
    info.osFlag = KUpdater::OsFlag::OsFlagFromSystem();
    return purvek::PurvekRequest(info, install.environment);
  }
  std::vector<std::int64_t> codes() const { return updater::testing::codesOf(posted); }
  // A signed release of `product` in `version`; by default the requested product, newer
  // than the installed 12.3.
  std::string bundle(const std::string& product = "VexaFirmware",
                     const std::string& version = updater::testing::kNewerVersion) const {
    return updater::testing::makeBundleZip("VexaUpdate", "echo \"$@\" > '" + marker.string() + "'", product, version);
  }
  std::filesystem::path updatesFolder() const { return install.root.path() / "data" / "corvane" / "Updates"; }
  bool tmpIsEmpty() const { return std::filesystem::is_empty(install.root.path() / "tmp"); }

  updater::testing::Installation install;
  corv::testing::TestCertificateAuthority ca{"Corvane Updater Test CA"};
  corv::testing::TemporaryFile caFile{ca.certificatePem()};
  corv::testing::MockHttpsServer server{ca.issueForLoopback()};
  std::unique_ptr<ipc::testing::PrivateBus> bus;
  runloop::AsioRunLoop loop;
  std::unique_ptr<ipc::DBusNotificationCenter> center;
  std::vector<ipc::Notification> posted;
  bool finished = false, ended = false;
  std::filesystem::path marker;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(UpdaterProgram, DownloadsVerifiesAndInstallsASignedPackageAndPostsEachStep) {
  const auto package = updater::testing::signPackage(install.signer, request(), bundle(),
                                                     "<package><arguments>--from-agent</arguments></package>");
  updater::testing::serve(server, package);
  const std::string record =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<updates>\n    <request name=\"VexaFirmware\" version=\"12.3\" "
      "extension=\"zip\" result=\"0\" status=\"0\" attempt=\"0\" />\n</updates>\n";
  writeText(updatesFolder() / "SilentUpdates.xml", record);

  runUpdater(true);

  EXPECT_EQ(readText(marker), "--from-agent\n");
  ASSERT_GE(posted.size(), 4u);
  const std::vector<std::int64_t> all = codes();
  EXPECT_EQ(all.front(), 5);  // in progress, 0 %
  const std::vector<std::int64_t> last(all.end() - 3, all.end());
  EXPECT_EQ(last, (std::vector<std::int64_t>{1, 6, kInstallSuccess}));
  for (const auto& notification : posted) {
    EXPECT_EQ(notification.userInfo.getInteger("context_id", -1), 7);
    EXPECT_EQ(notification.userInfo.getInteger("message_id", -1), 2);
    EXPECT_EQ(notification.userInfo.getString("product_name"), "VexaFirmware");
  }
  // The installed record is gone from the silent-updates file; the package stays in Updates.
  EXPECT_EQ(readText(updatesFolder() / "SilentUpdates.xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<updates />\n");
  EXPECT_TRUE(std::filesystem::exists(updatesFolder() / "VexaFirmware_12.3.zip"));
  EXPECT_TRUE(tmpIsEmpty());
  const auto downloads = install.root.path() / "cache" / "corvane" / "updater" / "CorvMgr";
  int unpackFolders = 0;
  for (const auto& entry : std::filesystem::directory_iterator(downloads)) {
    struct stat status {};
    ASSERT_EQ(::lstat(entry.path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u) << entry.path();
    EXPECT_EQ(status.st_uid, ::geteuid());
    ++unpackFolders;
  }
  EXPECT_EQ(unpackFolders, 1);
}

TEST_F(UpdaterProgram, APackageChangedByOneByteRunsNothingAndLeavesNothing) {
  auto package = updater::testing::signPackage(install.signer, request(), bundle(), "");
  package.bodies["/" + request().createDownloadLocation()][40] ^= 1;
  updater::testing::serve(server, package);

  runUpdater(true);

  EXPECT_EQ(codes().back(), kDownloadFailure);
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_FALSE(std::filesystem::exists(updatesFolder() / "VexaFirmware_12.3.zip"));
  EXPECT_FALSE(std::filesystem::exists(updatesFolder() / "VexaFirmware_12.3.zip.sigx"));
  EXPECT_TRUE(tmpIsEmpty());

  // A copy changed in the Updates folder after its download: the install refuses it.
  posted.clear();
  finished = ended = false;
  const std::string good = bundle();
  std::string changed = good;
  changed[40] ^= 1;
  writeText(updatesFolder() / "VexaFirmware_12.3.zip", changed);
  writeText(updatesFolder() / "VexaFirmware_12.3.zip.sigx", install.signer.sign(good));
  runUpdater(false);
  EXPECT_EQ(codes(), (std::vector<std::int64_t>{1, kInstallFailure}));
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_FALSE(std::filesystem::exists(updatesFolder() / "VexaFirmware_12.3.zip"));
  EXPECT_FALSE(std::filesystem::exists(updatesFolder() / "VexaFirmware_12.3.zip.sigx"));
}

// A signed package of an older release, or of another product, served where the newer
// one belongs: downloaded and verified, then refused before it runs. The agent gets the
// refusal's code (12 not newer, 13 another product or none named) as the result's exit
// code, the silent-updates record says it failed with that code, and neither the payload
// nor its unpacked bundle is left for a later pass.
TEST_F(UpdaterProgram, AnOlderOrAnotherProductsSignedPackageIsRefusedBeforeItRuns) {
  struct Case {
    const char* what;
    std::string product, version;
    std::int64_t reason;
  };
  for (const Case& c : {Case{"an older release", "VexaFirmware", "12.1", 12},
                        Case{"the installed release", "VexaFirmware", "12.3", 12},
                        Case{"another product", "OrlenReceiverFirmware", "30.0", 13},
                        Case{"a payload that names no product", "", "30.0", 13}}) {
    SCOPED_TRACE(c.what);
    posted.clear();
    finished = ended = false;
    std::filesystem::remove_all(updatesFolder());  // nothing of the case before is reused
    const auto package = updater::testing::signPackage(install.signer, request(), bundle(c.product, c.version), "");
    updater::testing::serve(server, package);
    writeText(updatesFolder() / "SilentUpdates.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<updates>\n    <request name=\"VexaFirmware\" "
              "version=\"12.3\" extension=\"zip\" result=\"0\" status=\"0\" attempt=\"0\" />\n</updates>\n");

    runUpdater(true);

    EXPECT_FALSE(std::filesystem::exists(marker));
    const std::vector<std::int64_t> all = codes();
    ASSERT_GE(all.size(), 2u);
    // Downloaded, then one install failure with no "in progress" before it.
    EXPECT_EQ(std::vector<std::int64_t>(all.end() - 2, all.end()), (std::vector<std::int64_t>{1, kInstallFailure}));
    EXPECT_EQ(posted.back().userInfo.getInteger("exit_code", -1), c.reason);
    const std::string record = readText(updatesFolder() / "SilentUpdates.xml");
    EXPECT_NE(record.find("status=\"2\""), std::string::npos) << record;
    EXPECT_NE(record.find("result=\"" + std::to_string(c.reason) + "\""), std::string::npos) << record;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(updatesFolder()))
      if (entry.path().filename() != "SilentUpdates.xml") left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{}) << "the refused payload stays in Updates";
    const auto downloads = install.root.path() / "cache" / "corvane" / "updater" / "CorvMgr";
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(downloads, error), end; !error && it != end; it.increment(error))
      EXPECT_NE(it->path().filename().string().rfind("install-", 0), 0u) << "an unpack folder is left: " << it->path();
  }
}

// A slow link: 1.5 MB at 40 KB/s in the updater's own 16 MiB ranges, one range lasting
// far past the 30 s that bound each request's time without progress. The payload is a
// bundle whose filler makes up the size.
TEST_F(UpdaterProgram, APayloadOnASlowLinkIsDownloadedAndInstalled) {
  ::setenv("CORV_UPDATER_TEST_CHUNK_SIZE", "16777216", 1);  // the fixture restores it
  // Bytes the archive cannot compress.
  std::string filler(1500 * 1000, '\0');
  std::mt19937 bytes(98);
  for (char& c : filler) c = static_cast<char>(bytes());
  const std::string payload = updater::testing::makeZip(
      {updater::testing::bundleInfo("VexaUpdate", "VexaFirmware", updater::testing::kNewerVersion),
       {"VexaUpdate.app/Contents/Resources/filler", filler, updater::testing::ArchiveEntry::kFile, 0644},
       {"VexaUpdate.app/Contents/MacOS/VexaUpdate", "#!/bin/sh\necho \"$@\" > '" + marker.string() + "'\n",
        updater::testing::ArchiveEntry::kFile, 0755}});
  ASSERT_GE(payload.size(), 1500u * 1000u);
  const auto package = updater::testing::signPackage(install.signer, request(), payload, "");
  updater::testing::serve(server, package);
  const std::string location = "/" + request().createDownloadLocation();
  server.handle(location, [payload](const corv::testing::RecordedRequest& r) {
    corv::testing::ScriptedReply reply = updater::testing::rangedReply(r, payload);
    reply.bytesPerSecond = 40 * 1000;
    return reply;
  });

  runUpdater(true);

  EXPECT_EQ(codes().back(), kInstallSuccess);
  EXPECT_TRUE(std::filesystem::exists(marker));
  std::size_t payloadGets = 0;
  for (const auto& r : server.requests()) payloadGets += r.path == location && r.method == "GET";
  EXPECT_EQ(payloadGets, 1u) << "the whole payload in one range";
}

// The installed program refuses an option of a developer's build (another key, another
// server): it ends at once with status 2 and runs no job, so the server named is never
// asked and nothing of the request is downloaded.
TEST_F(UpdaterProgram, TheReleaseProgramRefusesADevelopersOptionAndRunsNoJob) {
#ifdef CORV_UPDATER_DEVELOPER_OPTIONS
  GTEST_SKIP() << "this build's updater takes the developer's options (CORV_UPDATER_DEVELOPER_OPTIONS)";
#endif
  const auto package = updater::testing::signPackage(install.signer, request(), bundle(), "");
  updater::testing::serve(server, package);
  struct Case {
    const char* what;
    std::vector<std::string> options;
    bool afterTheRequest;  // the developer's options last, else first
  };
  for (const Case& c : {Case{"another key", {"/publicKey", install.keyFile.string()}, false},
                        Case{"another server", {"/serverHost", server.url()}, false},
                        Case{"both after the request", {"/serverHost", server.url(), "/publicKey", "/tmp/k.pem"}, true}}) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> argv = {CORV_UPDATER_RELEASE_PROGRAM, "/appName", "CorvMgr", "/brand", "Corvane",
                                     "/prodName", "VexaFirmware", "/prodVersion", "12.3", "/prodExt", "zip",
                                     "/download", "1", "/execute", "1", "/copyDirectory", updatesFolder().string()};
    // The developer's option first or last: either way the request is refused whole.
    if (c.afterTheRequest) argv.insert(argv.end(), c.options.begin(), c.options.end());
    else argv.insert(argv.begin() + 1, c.options.begin(), c.options.end());
    const std::filesystem::path errors = install.root.path() / "updater-errors";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(corv::testing::spawnTied(&pid, args[0], &actions, nullptr, args.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    bool ended = false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !ended && std::chrono::steady_clock::now() < until;) {
      ended = ::waitpid(pid, &status, WNOHANG) == pid;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "the updater did not end within a minute: " << readText(errors);
    ASSERT_TRUE(WIFEXITED(status)) << readText(errors);
    EXPECT_EQ(WEXITSTATUS(status), 2) << readText(errors);
    EXPECT_NE(readText(errors).find("The request is refused"), std::string::npos) << readText(errors);
    EXPECT_TRUE(server.requests().empty()) << "the job ran and asked the server";
    EXPECT_FALSE(std::filesystem::exists(updatesFolder() / "VexaFirmware_12.3.zip"));
  }
}

}  // namespace
