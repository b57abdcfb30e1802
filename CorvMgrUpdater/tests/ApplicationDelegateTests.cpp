// The main-thread side: which abort requests reach the job, and a run without a job.

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "CorvMgrUpdater/ApplicationDelegate.h"
#include "CorvMgrUpdater/tests/UpdaterTestSupport.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/https/TestCertificates.h"

namespace {

// Stands for the agent's process id in the delegate, so that a case can name the agent or some
// other sender.
constexpr pid_t kAgent = 4242;

class UpdaterDelegate : public ::testing::Test {
 protected:
  UpdaterDelegate() {
    install.environment.caFile = caFile.path();
    install.environment.defaultServerHost = server.url();
    info = updater::testing::sampleRequest();
    info.publicKeyPath = install.keyFile;
    // The path comes from PurvekRequest rather than a literal, so the handler follows changes in
    // how the location is built.
    const std::string signature = "/" + purvek::PurvekRequest(info, install.environment).createDownloadLocation() + ".sigx";
    server.handle(signature, [](const corv::testing::RecordedRequest& r) {
      return updater::testing::rangedReply(r, "signature");
    });
  }

  // Runs a download after the notification; the first code posted tells whether the job
  // was aborted (2: it stopped before the signature's first range) or not (5: the payload's
  // download begins).
  std::int64_t firstCodeAfter(const ipc::Notification& notification) {
    purvek::UpdateThread thread(info, install.environment, poster, loop);
    purvek::ApplicationDelegate delegate(thread, center, loop, kAgent);
    // Delivered before the thread starts, so an accepted abort is in place when the download
    // begins and the outcome does not depend on timing.
    delegate.corvaneUpdateRequestNotification(notification);
    thread.start();
    thread.join();
    const auto codes = updater::testing::codesOf(center.posted());
    // The center is shared by all cases of a test; a code left here would be taken for the next
    // case's first.
    center.clearPosted();
    return codes.empty() ? -1 : codes.front();
  }

  // Declaration order matters: the certificate file and the server are made from ca, and poster
  // refers to center, so each must come after what it uses.
  updater::testing::Installation install;
  corv::testing::TestCertificateAuthority ca{"Corvane Updater Test CA"};
  corv::testing::TemporaryFile caFile{ca.certificatePem()};
  corv::testing::MockHttpsServer server{ca.issueForLoopback()};
  runloop::ManualRunLoop loop;
  ipc::InProcessNotificationCenter center;
  purvek::IPC poster{center};
  purvek::RequestInfo info;
};

TEST_F(UpdaterDelegate, OnlyTheAgentsAbortRequestOfType0StopsTheDownload) {
  struct Case {
    const char* what;
    std::optional<pid_t> sender;
    plist::Dictionary userInfo;
    std::int64_t firstCode;
  };
  // The first case alone has both the agent as sender and type 0; each other case breaks one of
  // the two conditions. The expected codes are IpcResult values, DownloadFailure (2) and
  // DownloadInProgress (5).
  const std::vector<Case> cases{
      {"the agent, type 0", kAgent, {{"request_type", 0}}, 2},
      {"another process", kAgent + 1, {{"request_type", 0}}, 5},
      {"a sender the bus did not name", std::nullopt, {{"request_type", 0}}, 5},
      {"type 1", kAgent, {{"request_type", 1}}, 5},
      {"no type", kAgent, {{"other", 0}}, 5},
      {"no user information", kAgent, {}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(firstCodeAfter({purvek::kUpdaterRequest, "", c.userInfo, c.sender}), c.firstCode);
  }
}

TEST_F(UpdaterDelegate, AnInvalidRequestMakesNoJobAndPostsNothing) {
  // An empty business unit is enough to make the request invalid, so the thread has to start and
  // end without contacting the server.
  info.businessUnit.clear();
  purvek::UpdateThread thread(info, install.environment, poster, loop);
  EXPECT_FALSE(thread.hasJob());
  thread.start();
  thread.join();
  EXPECT_TRUE(center.posted().empty());
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
