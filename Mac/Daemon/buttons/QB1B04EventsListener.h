#pragma once
// The bridge of the special-keys feature's key reports: forwards each callback, on the
// main run loop, to its target (the special-keys implementation, or a per-device class
// that listens to the keys itself).

#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/features/QBEventsListener.h"

class QB1B04EventsListener
    : public QBEventsListener<vurov::IIFeature1B04SpecialKeys::KeyReport, QB1B04EventsProtocol> {
 public:
  using QBEventsListener::QBEventsListener;
  void onKeyChange(const std::vector<unsigned int>& controls) override {
    forward([&](QB1B04EventsProtocol& target) { target.onKeyChange(std::vector<std::uint32_t>(controls)); });
  }
  void OnKeyDiverted(unsigned int swid, unsigned int control, bool divertChanged, bool diverted,
                     unsigned int remap) override {
    forward([&](QB1B04EventsProtocol& target) {
      target.onKeyDivertedControlDivertChangedDivertedRemap(swid, control, divertChanged, diverted, remap);
    });
  }
  void onAnalyticsKeyEvents(const std::vector<unsigned int>& controlIds, const std::vector<unsigned int>& events) override {
    forward([&](QB1B04EventsProtocol& target) { target.onAnalyticsKeyEventsWithControlIdsEvents(controlIds, events); });
  }
};

