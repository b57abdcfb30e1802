#pragma once
// Turns the web view's bursts of finished loads into one "finished": each finished load
// bounces a balloon of the browser's dead-air interval, and the primary delegate hears
// "finished" when it pops, that is once no further load has finished within the interval.
// A dead-air interval that is not positive makes no balloon, and then no "finished" comes.

#include <functional>
#include <memory>

#include "Mac/Common/OtherAdditions/QBBalloon.h"

namespace onboarder {

class WebFrameLoadDelegateMessageInterceptor {
 public:
  using DidFinishLoad = std::function<void()>;
  using DeadAir = std::function<double()>;

  static std::unique_ptr<WebFrameLoadDelegateMessageInterceptor>
  webFrameLoadDelegateMessageInterceptorWithPrimaryDelegateResourceLoadingDeadAirDelegate(
      DidFinishLoad primary, DeadAir deadAir, runloop::RunLoop& loop);

  // The balloon counts on `loop`, which outlives the interceptor.
  WebFrameLoadDelegateMessageInterceptor(DidFinishLoad primary, DeadAir deadAir, runloop::RunLoop& loop);

  // A load of the page finished.
  void webViewDidFinishLoadForFrame();

 private:
  DidFinishLoad primary_;
  DeadAir deadAir_;
  runloop::RunLoop& loop_;
  std::unique_ptr<QBBalloon> balloon_;
};

}  // namespace onboarder
