// CorvMgrUpdater: one update request per run, read from the command line; the job runs on
// its own thread while the main thread serves the bus (the abort request), and every
// outcome goes back to the agent through the result channel it handed this program, and
// as a distributed notification.
//
// A test build (CORV_UPDATER_TEST_BUILD) also takes, from its environment, the CA
// certificates to trust (CORV_UPDATER_TEST_CA_FILE), the server, key and owner folder that
// stand in for the installation's (CORV_UPDATER_TEST_SERVER, CORV_UPDATER_TEST_PUBLIC_KEY,
// CORV_UPDATER_TEST_KEY_ROOT: a folder of this user's where the key's trust walk stops)
// and the chunk size (CORV_UPDATER_TEST_CHUNK_SIZE). The installed program reads none of them.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "CorvMgrUpdater/ApplicationDelegate.h"
#include "CorvMgrUpdater/CommandLineParser.h"
#include "CorvMgrUpdater/ResultPoster.h"
#include "CorvMgrUpdater/UpdateThread.h"
#include "CorvMgrUpdater/UpdaterEnvironment.h"
#include "CorvMgrUpdater/UpdaterLog.h"
#include "Mac/Common/OtherAdditions/UpdaterResults.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/runloop/AsioRunLoop.h"

namespace {

#ifdef CORV_UPDATER_DEVELOPER_OPTIONS
constexpr bool kDeveloperOptions = true;
#else
constexpr bool kDeveloperOptions = false;
#endif

// Lines up to this level go to standard error, which the agent's log takes in.
constexpr int kTraceLevel = 2;
// The exit status of a run whose request was refused before any job.
constexpr int kRefusedRequestStatus = 2;

void adjustForTests([[maybe_unused]] purvek::UpdaterEnvironment& environment) {
#ifdef CORV_UPDATER_TEST_BUILD
  const auto take = [](const char* name, auto apply) {
    if (const char* value = std::getenv(name); value && *value) apply(std::string(value));
  };
  take("CORV_UPDATER_TEST_CA_FILE", [&](std::string value) { environment.caFile = std::move(value); });
  take("CORV_UPDATER_TEST_SERVER", [&](std::string value) { environment.defaultServerHost = std::move(value); });
  take("CORV_UPDATER_TEST_PUBLIC_KEY", [&](std::string value) { environment.publicKey = std::move(value); });
  take("CORV_UPDATER_TEST_KEY_ROOT", [&](std::string value) {
    environment.keyTrust = {::geteuid(), std::move(value)};
  });
  take("CORV_UPDATER_TEST_CHUNK_SIZE", [&](std::string value) {
    environment.chunkSize = static_cast<std::int32_t>(std::strtol(value.c_str(), nullptr, 10));
  });
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // Taken before anything else, so that no program this one runs holds it.
  const int resultFd = purvek::takeResultDescriptor();
  corv::setTraceSink([](std::string_view tag, int level, std::string_view message) {
    if (level <= kTraceLevel)
      std::fprintf(stderr, "CorvMgrUpdater[%d] %.*s: %.*s\n", static_cast<int>(::getpid()),
                   static_cast<int>(tag.size()), tag.data(), static_cast<int>(message.size()), message.data());
  });

  purvek::RequestInfo info;
  updater::option::CommandLineStream stream(argc, argv);
  // A request the parser refuses (an unknown option, an unusable value, or an option of a
  // developer's build) runs no job: what was read before the refusal is no whole request.
  if (!updater::option::deserialize(stream, info, updater::CommandLineParser(kDeveloperOptions))) {
    corv::trace(updater::kAppTag, 0, "The request is refused: an option is unknown to this build or its value unusable");
    return kRefusedRequestStatus;
  }

  purvek::UpdaterEnvironment environment = purvek::installedEnvironment();
  adjustForTests(environment);
  if (info.publicKeyPath.empty()) info.publicKeyPath = environment.publicKey.string();
  // Install outcomes are mirrored into the copy directory's record file, when there is one.
  info.recordFolder = info.copyDirectory;

  runloop::AsioRunLoop loop;
  runloop::RunLoop::setMain(&loop);
  std::unique_ptr<ipc::DBusNotificationCenter> center;
  try {
    center = std::make_unique<ipc::DBusNotificationCenter>();
  } catch (const std::exception& error) {
    corv::trace(updater::kAppTag, 0, "The session bus cannot be reached: %s", error.what());
    return 1;
  }
  purvek::IPC poster(*center, resultFd);
  {
    purvek::UpdateThread thread(info, environment, poster, loop);
    purvek::ApplicationDelegate delegate(thread, *center, loop, ::getppid());
    // Keeps the loop waiting for the abort request until the job asks it to stop.
    const runloop::SourceRef keepAlive = loop.addTimer(std::chrono::hours(24), [] {}, std::chrono::hours(24));
    delegate.applicationDidFinishLaunching();
    loop.run();
    keepAlive->cancel();
    delegate.applicationWillTerminate();
  }
  center.reset();  // sends what is still queued
  return 0;
}
