// The device peer's switch zones and host switch: zones along the outer monitor edges that
// bridges lead from, the checks before a switch, the pointer hand-over to the target host,
// the device's switch and the clipboard hint; and the keyboard magnet messages.

#include <algorithm>

#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/src/JsonFormat.h"
#include "CrossPlatform/travex/src/TravexDevicePeer.h"
#include "CrossPlatform/travex/src/TravexHostEnvironment.h"
#include "CrossPlatform/travex/src/TravexHostSwitchMagnetChangeMessage.h"
#include "CrossPlatform/travex/src/TravexHostSwitchMessage.h"
#include "CrossPlatform/travex/src/TravexIoC.h"
#include "CrossPlatform/travex/src/TravexLog.h"
#include "CrossPlatform/travex/src/TravexSwitchZone.h"
#include "Platform/net/Exception.h"
#include "Platform/pointer/PointerControl.h"

namespace corvane::travex {
namespace {

// Size of the speed that ZoneAlong stores for a zone; the sign gives the direction. Right and top
// zones get plus 100, left and bottom zones minus 100, and the axis along the edge stays 0.
constexpr double kSwitchSpeed = 100.0;

// One row of the zone geometry: where a zone along `edge` of monitor `m` lies.
struct ZoneGeometry {
  Rect zone;
  // Two squares at the ends of the strip, with sides equal to the edge threshold. They lie inside
  // the zone itself, so a point can be in both; AttemptHostSwitch refuses such a point when the
  // hot corner setting is on.
  std::vector<Rect> hotCorners;
  double speedX = 0;
  double speedY = 0;
};

// Tells whether the two frames share at least one row. If n starts below m's top, it must start
// above m's bottom; otherwise its own bottom must reach past m's top. Both tests are strict, so
// frames that merely touch do not overlap: with m covering rows 0 to 1080, an n starting at 1080
// gives false and one starting at 1079 gives true.
bool OverlapsVertically(const Rect& n, const Rect& m) {
  const std::int64_t bottom = m.origin.y + m.height;
  return n.origin.y > m.origin.y ? n.origin.y < bottom : n.origin.y + std::int64_t(n.height) > m.origin.y;
}

// The same test as OverlapsVertically, on columns: frames that only meet side by side share no
// column and give false.
bool OverlapsHorizontally(const Rect& n, const Rect& m) {
  const std::int64_t right = m.origin.x + m.width;
  return n.origin.x > m.origin.x ? n.origin.x < right : n.origin.x + std::int64_t(n.width) > m.origin.x;
}

// Whether another monitor covers `m`'s edge; the zone otherwise (nullopt when covered).
std::optional<ZoneGeometry> ZoneAlong(const std::string& edge, const Rect& m, const std::vector<TravexMonitorInfo>& all,
                                      const HostInfo& own) {
  // Screen coordinates here grow to the right and downward, so bottom is the larger y. The sums
  // are held in 64 bits, because a monitor origin may be negative while widths and heights are
  // added to it.
  const std::int64_t x = m.origin.x, y = m.origin.y, right = x + m.width, bottom = y + m.height;
  // Runs an edge test against the other monitors. Identical frames are skipped, which leaves out m
  // itself and also any monitor that mirrors it exactly; otherwise m would always cover its own
  // edge.
  auto covered = [&](auto&& covers) {
    return std::any_of(all.begin(), all.end(), [&](const TravexMonitorInfo& other) {
      return !other.frame.Equals(m) && covers(other.frame);
    });
  };
  ZoneGeometry geometry;
  if (edge == "right") {
    // The edge counts as covered when another monitor reaches as far right or farther and shares a
    // row with m. Take 1920x1080 monitors at x 0 and x 1920: the first has its right edge at 1920
    // and the second ends at 3840, so only the second gets a right zone. Even a partial overlap
    // removes the whole zone, since the strip is never split.
    if (covered([&](const Rect& n) { return n.origin.x + std::int64_t(n.width) >= right && OverlapsVertically(n, m); }))
      return std::nullopt;
    const std::int64_t t = own.right_edge_threshold;
    // The strip lies inside the monitor, where the pointer can actually be. With a threshold of 4
    // on a 1920x1080 monitor at (0,0), it starts at (1916,0), is 4 wide and 1080 high, and its
    // corner squares start at (1916,0) and (1916,1076).
    geometry.zone = Rect(Point(right - t, y), static_cast<std::uint32_t>(t), m.height);
    geometry.hotCorners = {Rect(Point(right - t, y), t, t), Rect(Point(right - t, bottom - t), t, t)};
    geometry.speedX = kSwitchSpeed;
  } else if (edge == "left") {
    if (covered([&](const Rect& n) { return n.origin.x <= x && OverlapsVertically(n, m); })) return std::nullopt;
    const std::int64_t t = own.left_edge_threshold;
    geometry.zone = Rect(Point(x, y), static_cast<std::uint32_t>(t), m.height);
    geometry.hotCorners = {Rect(Point(x, y), t, t), Rect(Point(x, bottom - t), t, t)};
    geometry.speedX = -kSwitchSpeed;
  } else if (edge == "top") {
    if (covered([&](const Rect& n) { return n.origin.y <= y && OverlapsHorizontally(n, m); })) return std::nullopt;
    const std::int64_t t = own.top_edge_threshold;
    geometry.zone = Rect(Point(x, y), m.width, static_cast<std::uint32_t>(t));
    geometry.hotCorners = {Rect(Point(x, y), t, t), Rect(Point(right - t, y), t, t)};
    // Positive although y falls towards the top of the screen: vertical speed is counted upward
    // here, opposite to the coordinates. The bottom edge is negative for the same reason.
    geometry.speedY = kSwitchSpeed;
  } else if (edge == "bottom") {
    if (covered([&](const Rect& n) { return n.origin.y + std::int64_t(n.height) >= bottom && OverlapsHorizontally(n, m); }))
      return std::nullopt;
    const std::int64_t t = own.bottom_edge_threshold;
    // With a threshold of 4 on a 1920x1080 monitor at (0,0), the strip starts at (0,1076) and is
    // 1920 wide and 4 high.
    geometry.zone = Rect(Point(x, bottom - t), m.width, static_cast<std::uint32_t>(t));
    geometry.hotCorners = {Rect(Point(x, bottom - t), t, t), Rect(Point(right - t, bottom - t), t, t)};
    geometry.speedY = -kSwitchSpeed;
  }
  // Any other edge: an empty zone that no pointer passes the speed test of.
  return geometry;
}

}  // namespace

// Rebuilds m_switchZones from the configuration. The result tells whether UpdateBridges changed
// the bridges, not whether the zones differ. The configuration is taken by reference because the
// bridges are updated in place, so the caller's object carries the new ones afterwards.
bool TravexDevicePeer::UpdateSwitchZones(TravexDeviceConfiguration& configuration) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "TravexDevicePeer::UpdateSwitchZones begin...");
  // Both early returns leave the existing zones as they were; the list is only cleared once the
  // configuration is valid and this host's own index is known.
  if (!configuration.ValidateHostsInfo()) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "TravexDevicePeer::UpdateSwitchZones ...end");
    return false;
  }
  const std::uint32_t ownIndex = CurrentOrLastKnownPairedHostIndex();
  if (ownIndex == NO_CURRENT_HOST) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug,
                 "TravexDevicePeer::UpdateSwitchZones, skipping due to not knowing pairedHost (NO_CURRENT_HOST)");
    return false;
  }
  // Has to run before the zones are built, since the loop below reads this host's bridges. It also
  // runs when switching is disabled, so the bridges and the returned flag stay current even though
  // no zones are made.
  const bool changed = configuration.UpdateBridges(ownIndex, m_clock());
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- clearing switch zones");
  m_switchZones.clear();
  if (configuration.global_settings.enabled == 0) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "TravexDevicePeer::UpdateSwitchZones - Travex is currently disabled.");
  } else {
    // The zones below are resolved through the IoC container, so the platform's registrations have
    // to be in place first.
    travex::IoC::EnsurePlatformRegistered();
    auto feature = Feature();
    const HostInfo own = configuration.hostsinfos[ownIndex];
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- config has %d monitors", static_cast<int>(own.monitors.size()));
    for (const TravexMonitorInfo& monitor : own.monitors) {
      const Rect& m = monitor.frame;
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- processing monitor at %d,%d width %d height %d",
                   static_cast<int>(m.origin.x), static_cast<int>(m.origin.y), static_cast<int>(m.width),
                   static_cast<int>(m.height));
      // Each monitor is tried against each bridge, and a bridge gives a zone on every monitor
      // whose matching edge is uncovered. Two equally wide monitors stacked one above the other
      // with one "right" bridge give two zones; side by side they give one.
      for (const Bridge& bridge : own.bridges) {
        auto target = configuration.hostsinfos.find(bridge.target_host_index);
        // A bridge leads somewhere only if its target has an entry, has status 1 and is
        // configured. Other bridges are passed over without ending the loop.
        if (target == configuration.hostsinfos.end() || target->second.status != 1 || !target->second.configured)
          continue;
        auto geometry = ZoneAlong(bridge.edge, m, own.monitors, own);
        if (!geometry) continue;
        // The template arguments spell out the exact types used for the lookup and the constructor
        // arguments, so they must be kept in step with the values passed and with the registration
        // of TravexSwitchZone.
        auto zone = ::corvane::IoC::Resolve<std::shared_ptr<TravexSwitchZone>, std::shared_ptr<ITravex>, ITravexDevice*,
                                            std::string, Rect, double, double, std::vector<Rect>, std::string>(
            feature, m_device, target->second.host_id, geometry->zone, geometry->speedX, geometry->speedY,
            geometry->hotCorners, bridge.edge);
        TRAVEX_TRACE(kTravexTag, kTraceDebug,
                     "-- adding a switch zone (edge: %s) for target host: %d (PID = 0x%08x, unitID = 0x%08x) origin: "
                     "(%d,%d) width: %d height: %d",
                     bridge.edge.c_str(), static_cast<int>(bridge.target_host_index), m_deviceInfo.deviceId,
                     m_deviceInfo.unitId, static_cast<int>(geometry->zone.origin.x),
                     static_cast<int>(geometry->zone.origin.y), static_cast<int>(geometry->zone.width),
                     static_cast<int>(geometry->zone.height));
        m_switchZones.push_back(zone);
      }
    }
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "Travex::TravexDevicePeer::UpdateSwitchZones ...end.");
  LogSwitchZones();
  return changed;
}

void TravexDevicePeer::LogSwitchZones() {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::LogSwitchZones()");
  for (const auto& zone : m_switchZones)
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- switch zone %p (%s) on host %s for travex device: %p (%s)",
                 static_cast<const void*>(zone.get()), zone->Edge().c_str(), zone->TargetHostId().c_str(),
                 static_cast<const void*>(zone->Device()), m_deviceInfo.name.c_str());
}

void TravexDevicePeer::OnPointerMovement(int x, int y, double vx, double vy) {
  const auto zones = m_switchZones;  // a zone's request may rebuild the list
  // Every zone sees the movement, even after an earlier one has asked for a switch. The copied
  // list holds shared pointers, so a zone removed from m_switchZones during its own call stays
  // alive until the loop ends.
  for (const auto& zone : zones) zone->OnPointerMovement(x, y, vx, vy);
}

// Decides whether a requested switch may go ahead. The cheap refusals come first: target disabled,
// hot corner, Ctrl not held. Only then does the connection matter: a connected target is switched
// to, a missing one may be replaced by a host beyond it, and failing that recovery mode starts. A
// refusal by one of the first three checks does not start recovery.
void TravexDevicePeer::AttemptHostSwitch(const std::string& targetHostId, const Point& point, bool hotCorner,
                                         const std::string& edge, bool dynamicBridge) {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "AttemptHostSwitch at point: {%ld, %ld} edge: '%s'", static_cast<long>(point.x),
               static_cast<long>(point.y), edge.c_str());
  TravexDeviceConfiguration configuration = m_device->Configuration();
  const std::uint32_t targetIndex = configuration.HostIndexFromID(targetHostId);
  auto target = configuration.hostsinfos.find(targetIndex);
  // The iterator may be read only after the comparison with end(), so the order of these
  // conditions matters. A target without an entry is not refused here; the connection test further
  // down decides about it.
  if (targetIndex != NO_CURRENT_HOST && target != configuration.hostsinfos.end() &&
      target->second.disable_travex_multiple_monitor) {
    TRAVEX_TRACE(kTravexTag, kTraceWarning, "[Travex] Host %s is disabled - cannot travex into it. Ignoring.",
                 targetHostId.c_str());
    return;
  }
  const TravexGlobalSettings& global = configuration.global_settings;
  if (global.hot_corner_enabled && hotCorner) {
    TRAVEX_TRACE(kTravexTag, kTraceWarning,
                 "[Travex] Hot corners are enabled (meaning cannot travex). Ignoring switch to %s.", targetHostId.c_str());
    return;
  }
  if (global.ctrl_key_enabled) {
    pointing::PointerControl* pointer = m_environment->pointer;
    // Without a pointer control object the key state cannot be read, and that counts as not held:
    // the switch is refused.
    if (!pointer || !pointer->IsControlHeld()) {
      TRAVEX_TRACE(kTravexTag, kTraceDebug,
                   "[Travex] -- Ctrl Key required to switch AND NOT currently pressed. Not allowing host switch.");
      return;
    }
    TRAVEX_TRACE(kTravexTag, kTraceDebug,
                 "[Travex] -- Ctrl Key required to switch AND currently pressed. Allowing host switch.");
  }
  if (IsConnectedToHost(targetHostId)) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- AttemptHostSwitch: we are connected. Performing host switch.");
    PerformHostSwitch(targetHostId, point, edge);
    return;
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] -- AttemptHostSwitch: unable to switch to %s, who seems to be missing in action.",
               targetHostId.c_str());
  // Tries to jump over a missing target to a host it has a bridge to. Suppose this device is
  // paired with A, B is missing, and B has bridges to A and C: A is skipped because it would lead
  // back here, and C is tried.
  if (dynamicBridge && target != configuration.hostsinfos.end()) {
    for (const Bridge& bridge : target->second.bridges) {
      if (bridge.target_host_index == m_pairedHostIndex) continue;
      const std::string other = configuration.HostIdFromIndex(bridge.target_host_index);
      TRAVEX_TRACE(kTravexTag, kTraceDebug,
                   "[Travex] -- AttemptHostSwitch: cross your fingers. we found another host in your travex config "
                   "(%s) to hopefully dynamically bridge to.",
                   other.c_str());
      // Passing false limits the jump to one hop, so bridges that point at each other cannot
      // recurse without end. The new host goes through all the checks again, and if it is not
      // connected either, that inner call starts recovery mode. Only the first suitable bridge is
      // tried.
      AttemptHostSwitch(other, point, hotCorner, edge, false);
      return;
    }
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- AttemptHostSwitch: we are not connected. Starting recovery mode.");
  StartRecoveryMode();
}

void TravexDevicePeer::PerformHostSwitch(const std::string& targetHostId, const Point& point, const std::string& edge) {
  TravexDeviceConfiguration configuration = m_device->Configuration();
  // The pointer position goes out before the device is switched. If it cannot be sent, the device
  // stays where it is, so the target never receives the device without having been sent a place
  // for the cursor.
  if (!SendPointerData(targetHostId, point, edge)) {
    TRAVEX_TRACE(kTravexTag, kTraceError,
                 "[Travex] PerformHostSwitch to host %s - Could not send pointer position to target. Aborting host "
                 "switch.",
                 targetHostId.c_str());
    return;
  }
  const bool justSwitched = m_device->SwitchToHost(configuration.HostIndexFromID(targetHostId));
  const bool sync = configuration.global_settings.clipboard_sync;
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] PerformHostSwitch() - just_switched=%s, sync_enabled=%s.",
               justSwitched ? "true" : "false", sync ? "true" : "false");
  // The hint goes out only after a switch that SwitchToHost reported as done, and only with
  // clipboard sync on. The callback is optional and is tested before the call.
  if (justSwitched && sync) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] PerformHostSwitch() - calling SendClipboardData");
    if (m_environment->sendClipboardHint) m_environment->sendClipboardHint(targetHostId);
  }
}

// Sends the target the pointer position relative to a box built from this host's zones on the
// given edge, together with the box's size, so the position can be read as a proportion of it.
// Returns false if this host's index or its monitors are unknown, or if the write fails.
bool TravexDevicePeer::SendPointerData(const std::string& targetHostId, const Point& point, const std::string& edge) {
  TravexDeviceConfiguration configuration = m_device->Configuration();
  const std::uint32_t ownIndex = CurrentOrLastKnownPairedHostIndex();
  if (ownIndex == NO_CURRENT_HOST) {
    TRAVEX_TRACE(kTravexTag, kTraceError,
                 "[Travex] TravexDevicePeer::SendPointerData - no current host for device: %s - Cannot write switch "
                 "zone info to another host.",
                 m_deviceInfo.name.c_str());
    return false;
  }
  if (configuration.hostsinfos[ownIndex].monitors.empty()) {
    TRAVEX_TRACE(kTravexTag, kTraceError,
                 "[Travex] TravexDevicePeer::SendPointerData - no monitor info available. Cannot write switch zone "
                 "info to another host.");
    return false;
  }
  // The bounds start at 0, so the box always includes the point (0,0). With one 1920x1080 monitor
  // at (0,0), a right zone covers only x 1916 to 1920, yet the box is 1920 by 1080. If no zone has
  // this edge, the width and height stay 0 and the point is sent unshifted.
  std::int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (const auto& zone : m_switchZones) {
    if (zone->Edge() != edge) continue;
    const Rect& r = zone->Zone();
    minX = std::min(minX, r.origin.x);
    minY = std::min(minY, r.origin.y);
    maxX = std::max(maxX, r.origin.x + std::int64_t(r.width));
    maxY = std::max(maxY, r.origin.y + std::int64_t(r.height));
  }
  const std::uint32_t targetIndex = configuration.HostIndexFromID(targetHostId);
  // Shifts the point so that the box's top left corner becomes (0,0). With a left zone on a
  // monitor at x -1920, minX is -1920, and a pointer at x -1919 is sent as 1. The values are
  // narrowed to 32 bits only after the subtraction.
  const auto x = static_cast<std::int32_t>(point.x - minX);
  const auto y = static_cast<std::int32_t>(point.y - minY);
  const auto width = static_cast<std::uint32_t>(maxX - minX);
  const auto height = static_cast<std::uint32_t>(maxY - minY);
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- going to switch to host index: %d name: %s",
               static_cast<int>(targetIndex), targetHostId.c_str());
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] SendPointerData from edge: %s sending cursor (%d,%d) from psuedo monitor Width:%d Height:%d",
               edge.c_str(), x, y, static_cast<int>(width), static_cast<int>(height));
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- going to send pointer data to host index: %d name: %s",
               static_cast<int>(targetIndex), targetHostId.c_str());
  TravexHostSwitchMessage message(m_deviceInfo, ownIndex, targetIndex, x, y, width, height, edge);
  const bool sent = WriteMessage(targetIndex, MESSAGE_ID_HOST_SWITCH, CONTENT_TYPE_TEXT, message.Serialize());
  if (!sent) TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] -- could not send pointer data to host %s !", targetHostId.c_str());
  return sent;
}

void TravexDevicePeer::HandleHostSwitchMessage(std::uint32_t senderHostIndex, const std::string& text) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] TravexDevicePeer::HandleHostSwitchMessage(MESSAGE_ID_HOST_SWITCH) from host: %d value: >>>",
               static_cast<int>(senderHostIndex));
  LongDebug(prettyFormat(text));
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "<<<");
  // Receives what SendPointerData wrote on the other host. Text that is not a JSON object is
  // dropped before Parse sees it, and the cursor stays where it is.
  if (!TravexHostSwitchMessage::IsObject(text)) {
    TRAVEX_TRACE(kTravexTag, kTraceError,
                 "[Travex] TravexDevicePeer::HandleHostSwitchMessage - the message from host %d is no JSON object: dropped.",
                 static_cast<int>(senderHostIndex));
    return;
  }
  Feature()->RepositionCursor(TravexHostSwitchMessage::Parse(text));
}

void TravexDevicePeer::OnHostSwitchMagnetChange(std::uint32_t deviceId, std::uint32_t unitId, int origin, int desired,
                                                bool enable) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] TravexDevicePeer::OnHostSwitchMagnetChange, deviceId = 0x%x, unitId = 0x%x, origin = %d, "
               "desired = %d, enable = %d",
               deviceId, unitId, origin, desired, enable ? 1 : 0);
  TravexDeviceConfiguration configuration = m_device->Configuration();
  const DeviceInfo device(deviceId, unitId, "", "");
  // Enabling concerns just the two hosts involved, so only the desired and the origin host are
  // told. Disabling goes to every host in the configuration. In both cases
  // SendHostSwitchMagnetChangeToHost leaves out this host and those not connected.
  if (enable) {
    TRAVEX_TRACE(kTravexTag, kTraceInfo, "Informing target host of Host Switch Magnet status change");
    SendHostSwitchMagnetChangeToHost(static_cast<std::uint32_t>(desired), configuration, device, origin, desired, enable);
    TRAVEX_TRACE(kTravexTag, kTraceInfo, "Informing origin host of Host Switch Magnet status change");
    SendHostSwitchMagnetChangeToHost(static_cast<std::uint32_t>(origin), configuration, device, origin, desired, enable);
    return;
  }
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "Informing other hosts to disable Host Switch Magnet");
  for (const auto& [key, host] : configuration.hostsinfos)
    SendHostSwitchMagnetChangeToHost(host.host_index, configuration, device, origin, desired, enable);
}

void TravexDevicePeer::SendHostSwitchMagnetChangeToHost(std::uint32_t targetHostIndex,
                                                        const TravexDeviceConfiguration& configuration,
                                                        const DeviceInfo& device, int origin, int desired,
                                                        bool enable) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::SendHostSwitchMagnetChangeToHost, targetHostIndex = %d",
               static_cast<int>(targetHostIndex));
  // This host needs no message to itself. When it is the origin of an enable, for example, only
  // the desired host is written to.
  if (targetHostIndex == CurrentOrLastKnownPairedHostIndex()) return;
  const std::string hostId = configuration.HostIdFromIndex(targetHostIndex);
  if (!IsConnectedToHost(hostId)) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] - host %s is not yet connected.", hostId.c_str());
    return;
  }
  // desired is passed ahead of origin here, the reverse of this method's own parameter order. Both
  // are ints, so the compiler would not notice a swap.
  TravexHostSwitchMagnetChangeMessage message(device, desired, origin, enable);
  WriteMessage(targetHostIndex, MESSAGE_ID_HOST_SWITCH_MAGNET_CHANGE, CONTENT_TYPE_TEXT, message.Serialize());
}

void TravexDevicePeer::HandleHostSwitchMagnetChangeMessage(std::uint32_t senderHostIndex, const std::string& text) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] TravexDevicePeer::HandleHostSwitchMagnetChangeMessage(MESSAGE_ID_HOST_SWITCH_MAGNET_CHANGE) "
               "from host: %d value: >>>",
               static_cast<int>(senderHostIndex));
  LongDebug(prettyFormat(text));
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "<<<");
  // Parse may throw on bad text; a net::Exception from it, or from the device's handler below, is
  // logged and the message dropped. Exceptions of other types pass on to the caller.
  try {
    TravexHostSwitchMagnetChangeMessage message = TravexHostSwitchMagnetChangeMessage::Parse(text);
    // The message is addressed to a host, not to one device peer, so it is applied only if it
    // names this peer's device; otherwise it is ignored without a log entry.
    if (message.Device().Equals(m_deviceInfo))
      m_device->HandleHostSwitchMagnetChange(message.origin, message.channel, message.enable);
  } catch (const net::Exception& error) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "%s", error.Report().c_str());
  }
}

}  // namespace corvane::travex
