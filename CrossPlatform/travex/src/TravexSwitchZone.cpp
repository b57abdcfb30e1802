/*
 * Decides for each pointer report whether it should lead to a host switch. The tests run in order
 * (inside the zone, device in use here, fast enough), and the first that fails ends the matter. A
 * report that passes them is handed to the feature with the point, the edge and a hot corner mark.
 */
#include "CrossPlatform/travex/src/TravexSwitchZone.h"

#include "CrossPlatform/travex/src/ITravex.h"
#include "CrossPlatform/travex/src/ITravexDevice.h"
#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {
namespace {

// Past the threshold in its direction; a threshold of 0 is never passed.
bool Passes(double speed, double threshold) {
  // The sign of the threshold gives the direction: with -200 a speed of -250 passes, while -150
  // and 250 do not.
  return (threshold > 0 && speed > threshold) || (threshold < 0 && speed < threshold);
}

}  // namespace

// The feature is held weakly, so a zone does not keep it alive. The device is a plain pointer that
// the zone does not own; it must outlive the zone or be null.
TravexSwitchZone::TravexSwitchZone(std::shared_ptr<ITravex> feature, ITravexDevice* device, std::string targetHostId,
                                   Rect zone, double speedThresholdX, double speedThresholdY,
                                   std::vector<Rect> hotCorners, std::string edge)
    : m_feature(feature),
      m_device(device),
      m_targetHostId(std::move(targetHostId)),
      m_zone(zone),
      m_speedThresholdX(speedThresholdX),
      m_speedThresholdY(speedThresholdY),
      m_hotCorners(std::move(hotCorners)),
      m_edge(std::move(edge)) {}

void TravexSwitchZone::OnPointerMovement(int x, int y, double vx, double vy) {
  const Point point(x, y);
  // Comes first and without a trace, so movement elsewhere on the screen leaves no lines in the
  // log.
  if (!m_zone.Contains(point)) return;
  if (!m_device || !m_device->HasHidActivity()) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug,
                 "TravexSwitchZone::OnPointerMovement(%d, %d) - pointer reached the edge, but we found no HID activity "
                 "on Tavrin device.",
                 x, y);
    return;
  }
  // One axis past its threshold is enough, so a zone can leave the other at 0, which never passes.
  if (!Passes(vx, m_speedThresholdX) && !Passes(vy, m_speedThresholdY)) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug,
                 "TravexSwitchZone::OnPointerMovement(%d, %d) - we have not reached speed threshold (actual = %f, %f, "
                 "needed = %f, %f). Not switching host.",
                 x, y, vx, vy, m_speedThresholdX, m_speedThresholdY);
    return;
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "TravexSwitchZone::OnPointerMovement(%d, %d) - ready to switch %s to host ID %s - velocity reached = %f, "
               "%f",
               x, y, m_device->DeviceInfo().name.c_str(), m_targetHostId.c_str(), vx, vy);
  bool hotCorner = false;
  // A hot corner does not stop the switch here; it is only reported along with it.
  for (const Rect& corner : m_hotCorners) {
    if (corner.Contains(point)) {
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- the mouse hit a hot corner");
      hotCorner = true;
      break;
    }
  }
  // The locked pointer keeps the feature alive through both calls below; if it is already gone,
  // the report is dropped.
  auto feature = m_feature.lock();
  if (!feature) return;
  feature->ResetVelocityFilters();
  feature->AttemptHostSwitch(m_device, m_targetHostId, point, hotCorner, m_edge);
}

}  // namespace corvane::travex
