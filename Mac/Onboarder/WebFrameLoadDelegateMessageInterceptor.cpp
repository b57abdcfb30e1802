/*
 * Keeps one balloon for the interceptor: a finished load makes it when there is none, later loads
 * bounce it, and its pop calls the primary delegate.
 */
#include "Mac/Onboarder/WebFrameLoadDelegateMessageInterceptor.h"

namespace onboarder {

std::unique_ptr<WebFrameLoadDelegateMessageInterceptor>
WebFrameLoadDelegateMessageInterceptor::webFrameLoadDelegateMessageInterceptorWithPrimaryDelegateResourceLoadingDeadAirDelegate(
    DidFinishLoad primary, DeadAir deadAir, runloop::RunLoop& loop) {
  return std::make_unique<WebFrameLoadDelegateMessageInterceptor>(std::move(primary), std::move(deadAir), loop);
}

WebFrameLoadDelegateMessageInterceptor::WebFrameLoadDelegateMessageInterceptor(DidFinishLoad primary,
                                                                               DeadAir deadAir,
                                                                               runloop::RunLoop& loop)
    : primary_(std::move(primary)), deadAir_(std::move(deadAir)), loop_(loop) {}

void WebFrameLoadDelegateMessageInterceptor::webViewDidFinishLoadForFrame() {
  if (balloon_) {
    balloon_->bounce();
    return;
  }
  // The interval is asked for only while no balloon exists, so a changed value does not reach one
  // already made. Without a provider it is 0, which makes no balloon, and the next load asks
  // again.
  double countdown = deadAir_ ? deadAir_() : 0;
  balloon_ = QBBalloon::balloonWithCountdownPop(
      countdown,
      [this] {
        if (primary_) primary_();
      },
      loop_);
}

}  // namespace onboarder
