#pragma once
// The receiver of a sliding-tab page's tab-change steps, in the order they come: the
// change begins, the old tab has faded out, the side picture has slid, the change ends
// (the new tab is fading in), the new tab has faded in. Each member does nothing unless
// the receiver overrides it.

#include <cstdint>

namespace prefpane {

class SlidingTabBaseViewControllerDelegate {
 public:
  virtual ~SlidingTabBaseViewControllerDelegate() = default;
  virtual void tabTransitionWillBegin(std::int64_t /*index*/) {}
  virtual void currentTabViewDidFadeOutGoingToIndex(std::int64_t /*index*/) {}
  virtual void interstitialSlideAnimationDidComplete() {}
  virtual void nextTabViewDidFadeIn() {}
  virtual void tabTransitionWillEnd(std::int64_t /*index*/) {}
};

}  // namespace prefpane
