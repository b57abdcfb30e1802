/*
 * Runs one job on its own thread and asks the main loop to stop when it ends. The constructor
 * makes the job only for a valid request, and start launches main. The stop is queued even without
 * a job, since the main thread would otherwise keep waiting in its loop.
 */
#include "CorvMgrUpdater/UpdateThread.h"

#include "CorvMgrUpdater/UpdaterLog.h"

namespace purvek {

using updater::kAppTag;

UpdateThread::UpdateThread(const RequestInfo& info, const UpdaterEnvironment& environment, IPC& poster,
                           runloop::RunLoop& mainLoop)
    : mainLoop_(mainLoop) {
  corv::trace(kAppTag, 3, "[UpdateThread initWithRequestInfo]");
  const PurvekRequest request(info, environment);
  if (request.isValid()) {
    job_ = std::make_unique<Purvek>(request, environment, poster);
  } else {
    corv::trace(kAppTag, 0, "[UpdateThread initWithRequestInfo] - the request is not usable: %s",
                request.invalidReason().c_str());
  }
}

UpdateThread::~UpdateThread() {
  // Destroying a std::thread that is still joinable ends the process, and the worker uses job_
  // until it returns.
  join();
  corv::trace(kAppTag, 3, "[UpdateThread dealloc]");
}

void UpdateThread::start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { main(); });
}

void UpdateThread::join() {
  if (thread_.joinable()) thread_.join();
}

void UpdateThread::requestAbort() {
  corv::trace(kAppTag, 1, "[UpdateThread requestAbort]");
  if (job_) job_->AbortCurrentOperation();
}

void UpdateThread::main() {
  corv::trace(kAppTag, 2, "UpdateThread started");
  if (job_) {
    if (job_->getRequestInfo().check) {
      job_->checkUpdate();
    } else {
      const DownloadResult downloaded = job_->downloadUpdate();
      if (downloaded == DownloadResult::Downloaded || downloaded == DownloadResult::DownloadNotRequested)
        job_->installUpdate();
    }
  }
  corv::trace(kAppTag, 2, "UpdateThread ending.");
  runloop::RunLoop& loop = mainLoop_;
  // Captures the loop itself rather than this, so the queued task does not depend on the lifetime
  // of the UpdateThread.
  loop.perform([&loop] { loop.stop(); });
}

}  // namespace purvek
