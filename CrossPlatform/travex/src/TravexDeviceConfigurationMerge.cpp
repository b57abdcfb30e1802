// Folding another computer's copy of a configuration into this one: whether it brings
// anything newer, the merge entry by entry by revision, and whether it lags behind.

#include "CrossPlatform/travex/src/TravexDeviceConfiguration.h"
#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {
namespace {

// Decides, entry by entry, which of two configurations is newer and takes over the newer parts.
// The global settings and each host entry carry revisions of their own, so one computer can be
// ahead in one part and behind in another. MergeWith takes the global settings first, then the
// entries, then the bridges of all entries together. For this computer's own entry it keeps our
// id, detects displays again if the sender lists others, and can raise the revision past the
// sender's so that the correction travels back.
constexpr size_t kHostCount = 3;

void LogBridgeSizes(const HostInfo& ours, const HostInfo& theirs) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Our bridges size %d, senders bridges size %d",
               static_cast<int>(ours.bridges.size()), static_cast<int>(theirs.bridges.size()));
}

}  // namespace

// A newer entry, a different id in an entry the other side has as paired, or newer global settings
// each suffice. Both maps are read by indexing, which can add entries, hence the non-const
// parameter; both should hold the same keys, counted from 0.
bool TravexDeviceConfiguration::NeedConfigMerge(TravexDeviceConfiguration& other) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDeviceConfiguration::NeedConfigMerge");
  bool needed = false;
  const auto count = static_cast<std::uint32_t>(hostsinfos.size());
  for (std::uint32_t i = 0; i < count; ++i) {
    HostInfo& ours = hostsinfos[i];
    HostInfo& theirs = other.hostsinfos[i];
    // Revisions 4 against 5 call for a merge. At 5 against 5 or 5 against 4 the id is still
    // compared, but only if their status is 1, so an unpaired entry's id does not count.
    if (ours.revision < theirs.revision) {
      TRAVEX_TRACE(kTravexTag, kTraceDebug,
                   "-- host %d has changed (revision before = %d, revision after = %d). Configuration needs merge.",
                   static_cast<int>(i), static_cast<int>(ours.revision), static_cast<int>(theirs.revision));
      needed = true;
    } else if (ours.host_id != theirs.host_id && theirs.status == 1) {
      TRAVEX_TRACE(kTravexTag, kTraceDebug,
                   "-- host %d Id is different (previous id: %s / current id: %s). Configuration needs merge.",
                   static_cast<int>(i), ours.host_id.c_str(), theirs.host_id.c_str());
      needed = true;
    } else {
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- host %d has not changed.", static_cast<int>(i));
    }
  }
  if (global_settings.global_revision < other.global_settings.global_revision) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug,
                 "-- updated global configuration revision (%d) is higher than our revision (%d). Configuration "
                 "needs merge.",
                 static_cast<int>(other.global_settings.global_revision),
                 static_cast<int>(global_settings.global_revision));
    needed = true;
  }
  return needed;
}

// Returns true if anything was taken over, and only then stamps the time of update. The other map
// is indexed and so cannot be const, though its contents are only read.
bool TravexDeviceConfiguration::MergeWith(TravexDeviceConfiguration& other, std::uint32_t senderHostIndex,
                                          std::uint32_t currentHostIndex, ISystemInfo& systemInfo,
                                          std::int64_t nowMs) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] TravexDeviceConfiguration::MergeWith(other config, senderHostIndex = %u, currentHost = %u)",
               senderHostIndex, currentHostIndex);
  // Checked before anything is touched, so a copy with the wrong number of entries cannot bring in
  // its global settings either.
  if (other.hostsinfos.size() != kHostCount) {
    LogInvalidHostCount(other.hostsinfos.size());
    TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] Other configuration's hosts info validation failed.");
    return false;
  }
  bool changed = false;
  TravexGlobalSettings& ours = global_settings;
  const TravexGlobalSettings& theirs = other.global_settings;
  if (ours.global_revision < theirs.global_revision) {
    if (ours.linked_keyboard_device_id != theirs.linked_keyboard_device_id ||
        ours.linked_keyboard_unit_id != theirs.linked_keyboard_unit_id)
      TRAVEX_TRACE(kTravexTag, kTraceDebug,
                   "-- linked keyboard has changed (old PID = 0x%08x, old unitID = 0x%08x, new PID = 0x%08x, new "
                   "unitID = 0x%08x)",
                   ours.linked_keyboard_device_id, ours.linked_keyboard_unit_id, theirs.linked_keyboard_device_id,
                   theirs.linked_keyboard_unit_id);
    // Compared as zero against non-zero, so 1 and 2 count as the same. This governs the trace
    // only; the settings are taken below either way.
    if ((ours.enabled == 0) != (theirs.enabled == 0))
      TRAVEX_TRACE(kTravexTag, kTraceDebug,
                   "-- enabled has changed (new: %d, old: %d). Going to update configuration (merge).",
                   theirs.enabled != 0 ? 1 : 0, ours.enabled != 0 ? 1 : 0);
    // Taken whole with their revision, so merging the same copy again finds nothing newer. The
    // name ours refers to this very object, which is why the old values are traced before this
    // line.
    global_settings = theirs;
    changed = true;
  }
  // Without a known sender the entries and bridges are left alone, while global settings already
  // taken above stay taken.
  if (senderHostIndex != NO_CURRENT_HOST) {
    if (hostsinfos.empty()) {
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Sender brings no bridges, keeping ours");
    } else {
      bool takeBridges = false;
      const auto count = static_cast<std::uint32_t>(hostsinfos.size());
      for (std::uint32_t i = 0; i < count; ++i) {
        HostInfo& entry = hostsinfos[i];
        HostInfo& sender = other.hostsinfos[i];
        // The sender's revision must be strictly higher; on a tie our entry stays, unless the id
        // test for the sender's own entry below applies.
        if (!entry.Equals(sender) && sender.revision > entry.revision) {
          TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Merging configuration from host %d", static_cast<int>(i));
          LogBridgeSizes(entry, sender);
          // Bridges on either side count. If we have two and the sender's newer entry has none,
          // this is still true, and so their removal reaches us.
          takeBridges = takeBridges || !entry.bridges.empty() || !sender.bridges.empty();
          // Both are saved before the assignment overwrites them; they are needed again if this is
          // our own entry.
          std::string ownId = entry.host_id;
          std::vector<TravexMonitorInfo> ownMonitors = entry.monitors;
          entry = sender;
          // This computer knows its own id and displays best, so a newer copy from elsewhere may
          // not decide them.
          if (i == currentHostIndex) {
            if (ownId != sender.host_id) {
              TRAVEX_TRACE(kTravexTag, kTraceWarning,
                           "[Travex] -- a remote host has an obsolete host id corresponding to our channel.");
              TRAVEX_TRACE(kTravexTag, kTraceWarning,
                           "[Travex] -- we will send our updated host id back to that remote host.");
              TRAVEX_TRACE(kTravexTag, kTraceWarning,
                           "[Travex] -- our host id: %s -- obsolete host id in remote configuration: %s",
                           ownId.c_str(), sender.host_id.c_str());
              entry.host_id = ownId;
              TRAVEX_TRACE(kTravexTag, kTraceWarning, "[Travex] -- update our revision number as well.");
              // The entry holds the sender's revision by now. If ours was 4 and the sender's 6,
              // this makes it 7, so the sender will see our id as the newer one.
              entry.revision += 1;
            }
            if (!SameMonitors(ownMonitors, entry.monitors)) {
              TRAVEX_TRACE(kTravexTag, kTraceDebug,
                           "[Travex] -- a remote host has differing monitor info for our channel, so redetect "
                           "monitors.");
              // Detected afresh instead of copied back from ownMonitors, which may be out of date
              // itself.
              entry.UpdateMonitors(systemInfo);
              if (!SameMonitors(ownMonitors, entry.monitors)) {
                TRAVEX_TRACE(kTravexTag, kTraceWarning,
                             "[Travex] -- monitors changed, so update our revision number as well.");
                entry.revision += 1;
              }
            }
          }
          changed = true;
        } else if (i == senderHostIndex && entry.host_id != sender.host_id && sender.status == 1) {
          TRAVEX_TRACE(kTravexTag, kTraceDebug,
                       "[Travex] Merging configuration from host %d because of host ID change (previous host ID: %s "
                       "/ new host ID: %s)",
                       static_cast<int>(i), entry.host_id.c_str(), sender.host_id.c_str());
          LogBridgeSizes(entry, sender);
          takeBridges = takeBridges || !entry.bridges.empty() || !sender.bridges.empty();
          // The sender speaks for its own id even when its revision is not higher. Our count is
          // carried on so that the result does not look older: ours 5 and the sender's 3 gives 6.
          std::uint32_t revision = entry.revision;
          entry = sender;
          entry.revision = revision + 1;
          changed = true;
        } else {
          TRAVEX_TRACE(kTravexTag, kTraceDebug,
                       "[Travex] Configuration for host %d is identical to or older than our configuration. Not "
                       "merging.",
                       static_cast<int>(i));
        }
      }
      if (takeBridges) {
        TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Using sender's bridges");
        // Bridges are replaced as one set, also in entries that were not merged themselves: if
        // only entry 1 was newer, entries 0 and 2 still get the sender's bridges.
        for (std::uint32_t i = 0; i < count; ++i) hostsinfos[i].bridges = other.hostsinfos[i].bridges;
      } else {
        TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Sender brings no bridges, keeping ours");
      }
    }
  }
  if (changed) updated = nowMs;
  return changed;
}

// Looks at host entry revisions alone; ids and global settings, which NeedConfigMerge also weighs,
// play no part. If either map has the wrong size the answer is false, the same as for not being
// behind.
bool TravexDeviceConfiguration::IsBehindConfiguration(const TravexDeviceConfiguration& that) const {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDeviceConfiguration::IsBehindConfiguration");
  if (!ValidateHostsInfo()) return false;
  if (that.hostsinfos.size() != kHostCount) {
    LogInvalidHostCount(that.hostsinfos.size());
    TRAVEX_TRACE(kTravexTag, kTraceError,
                 "[Travex] -- invalid remote configuration that we are checking against. IGNORING it.");
    return false;
  }
  bool behind = false;
  for (const auto& [key, host] : hostsinfos) {
    // No entry there under this host index: nothing to be behind of.
    auto found = that.hostsinfos.find(host.host_index);
    if (found == that.hostsinfos.end()) continue;
    TRAVEX_TRACE(kTravexTag, kTraceDebug,
                 "[Travex] -- THIS config host %d revision = %d, THAT config host %d revision = %d",
                 static_cast<int>(host.host_index), static_cast<int>(host.revision), static_cast<int>(host.host_index),
                 static_cast<int>(found->second.revision));
    // One older entry is enough: 5, 2, 7 against 4, 3, 7 is behind because of the second. The loop
    // goes on so that the trace shows the remaining pairs too.
    if (host.revision < found->second.revision) behind = true;
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- THIS config is %s",
               behind ? "behind THAT config" : "identical or more recent than THAT config");
  return behind;
}

}  // namespace corvane::travex
