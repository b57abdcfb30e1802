/*
 * Ties one feature implementation to the shared application watch through a token. observe()
 * registers the observer and keeps the token it gets back; stop() releases the token, and
 * observing_ records which of the two came last.
 */
#include "Mac/Daemon/features/ForegroundApplicationObservation.h"

#include <utility>

#include "Mac/Common/OtherAdditions/Trace.h"

bool ForegroundApplicationObservation::observe(ForegroundApplicationWatch& watch, const char* tag,
                                               std::uint32_t modelId,
                                               ForegroundApplicationWatch::ApplicationObserver observer) {
  if (watch.isRunning()) {
    corv::trace(tag, 3, "-- application detector has already started");
    // The duplicate check applies only while the watch runs. With an idle watch the call
    // subscribes anew, and the assignment to token_ lets go of any earlier token.
    if (observing_) {
      corv::trace(tag, 3, "-- we are already observing applications");
      return false;
    }
  } else {
    corv::trace(tag, 3, "-- starting application detector");
    watch.start();
  }
  corv::trace(tag, 3, "-- observing applications (device 0x%08x)", modelId);
  token_ = watch.addApplicationObserver(std::move(observer));
  observing_ = true;
  return true;
}

bool ForegroundApplicationObservation::stop(const char* tag) {
  if (!observing_) return false;
  corv::trace(tag, 3, "-- we are observing applications. Unsubscribing");
  token_.reset();
  observing_ = false;
  return true;
}
