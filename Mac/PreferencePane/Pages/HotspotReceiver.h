#pragma once
// Takes a page's hotspot messages to the page: hotspots send them to a QObject, and page
// classes are not QObjects.

#include <QObject>

#include "Mac/CorvUIControls/CorvaneHotspotProtocol.h"

namespace prefpane {

template <class Page>
class HotspotReceiver final : public QObject, public CorvaneHotspotDelegate {
 public:
  explicit HotspotReceiver(Page& page) : page_(page) {}
  void hotspotSelected(CorvaneHotspotProtocol* h) override { page_.hotspotSelected(h); }
  void hotspotEntered(CorvaneHotspotProtocol* h) override { page_.hotspotEntered(h); }
  void hotspotExited(CorvaneHotspotProtocol* h) override { page_.hotspotExited(h); }

 private:
  Page& page_;
};

}  // namespace prefpane
