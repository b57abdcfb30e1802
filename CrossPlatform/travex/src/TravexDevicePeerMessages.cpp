// The device peer's control messages: sending and receiving them, the exchange and merge
// of the mouse's configuration, and the host connection events.

#include <exception>

#include "CrossPlatform/travex/lib/core_cpp/ISystemInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/ConnectionMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/Device.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/TunnelPackets.h"
#include "CrossPlatform/travex/src/JsonDepth.h"
#include "CrossPlatform/travex/src/AutoDiscoveryJob.h"
#include "CrossPlatform/travex/src/JobManagerAccess.h"
#include "CrossPlatform/travex/src/JsonFormat.h"
#include "CrossPlatform/travex/src/TravexDevicePeer.h"
#include "CrossPlatform/travex/src/TravexHostEnvironment.h"
#include "CrossPlatform/travex/src/TravexLog.h"
#include "Platform/net/Exception.h"

namespace corvane::travex {
namespace {

// The highest channel number. Channels run from 0, so the loops up to and including it visit 0, 1
// and 2.
constexpr std::uint32_t kLastChannel = 2;

void LogJson(const std::string& text) { LongDebug(prettyFormat(text)); }

}  // namespace

// Wraps the text in an envelope, puts that into a data packet for this mouse and serializes it
// with the record's key set. True means that the packet was handed to SendPeerPacket without a
// net::Exception, not that the other computer has handled it. Callers take false as "not
// reachable" and turn to recovery.
bool TravexDevicePeer::WriteMessage(std::uint32_t hostIndex, MessageId id, ContentType contentType,
                                    const std::string& text) {
  auto record = OrsoloDevice();
  const std::uint32_t ownIndex = CurrentOrLastKnownPairedHostIndex();
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::WriteMessage(): %s from host: %d to host %d: >>>",
               MessageStringFromId(id), static_cast<int>(ownIndex), static_cast<int>(hostIndex));
  LogJson(text);
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "<<<");
  // Tested after the trace, so a message refused here still shows in the log. Text is the only
  // content type that is sent.
  if (contentType != CONTENT_TYPE_TEXT || !record) return false;
  ControlEnvelope envelope;
  envelope.contentType = contentType;
  envelope.messageId = id;
  // The envelope carries the sender in one byte, and HandleTextMessage on the receiving side
  // accepts only 0 to 2 that also match the channel. An index with all bits set, for example, goes
  // out as 255 and is rejected there.
  envelope.senderHostIndex = static_cast<std::uint8_t>(ownIndex & 0xFF);
  envelope.body = text;
  try {
    std::vector<std::uint8_t> bytes = envelope.Encode();
    orsolo::DeviceDataPacket packet(record->GetTriple(), net::Buffer::FromBytes(bytes));
    record->SendPeerPacket(hostIndex, packet.Serialize(*record->GetKeySet()));
    return true;
  } catch (const net::Exception& error) {
    TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] -- failed to write to host index %u (%s)", hostIndex,
                 error.Report().c_str());
    return false;
  }
}

// Chooses the handler by the first payload byte, the content type. A type without a registered
// handler is dropped without a trace.
void TravexDevicePeer::HandleDeviceData(std::uint32_t channel, const std::shared_ptr<net::Buffer>& payload) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::HandleDeviceData - PID = 0x%08x, unitID = 0x%08x",
               m_deviceInfo.deviceId, m_deviceInfo.unitId);
  // The lookup below reads the first byte, so there must be at least one.
  if (!payload || payload->GetDataAvailableForReading() == 0) return;
  std::span<const std::uint8_t> bytes = payload->Readable();
  auto handler = m_contentHandlers.find(bytes[0]);
  if (handler == m_contentHandlers.end()) return;
  // The handler gets the payload from its first byte, content type included, so the length it sees
  // counts the envelope's header too.
  handler->second(bytes.data(), static_cast<std::uint32_t>(bytes.size()), channel);
}

// Returns what follows the envelope's header: a message five bytes longer than kHeaderSize gives
// five characters. The length test must come first, since the unsigned subtraction would wrap
// around for a shorter message.
std::string TravexDevicePeer::JSonFromMessage(const std::uint8_t* bytes, std::uint32_t length) {
  if (length <= ControlEnvelope::kHeaderSize) return {};
  return std::string(reinterpret_cast<const char*>(bytes) + ControlEnvelope::kHeaderSize,
                     length - ControlEnvelope::kHeaderSize);
}

// A message passes three gates before it is acted on: it must decode, its sender must match the
// channel and its JSON must not nest too deep. Only then does the message id choose the handler,
// so the handlers can rely on a sender index from 0 to 2.
void TravexDevicePeer::HandleTextMessage(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t channel) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] TravexDevicePeer::HandleTextMessage - PID = 0x%08x, unitID = 0x%08x. Buffer length: %u",
               m_deviceInfo.deviceId, m_deviceInfo.unitId, length);
  auto envelope = ControlEnvelope::Decode({bytes, length});
  if (!envelope) return;
  // The sender is the computer on the channel the packet came by (the tunnel it came on
  // holds that channel's slot): an envelope naming another sender is dropped.
  if (envelope->senderHostIndex > kLastChannel || envelope->senderHostIndex != channel) {
    // The two branches differ only in their trace. On channel 1, a sender of 7 fails the range and
    // a sender of 2 fails the match; both messages are rejected.
    if (envelope->senderHostIndex > kLastChannel)
      TRAVEX_TRACE(kTravexTag, kTraceError, "-- sender host index is invalid. Actual: %d Expected: 0 - %d",
                   envelope->senderHostIndex, static_cast<int>(kLastChannel));
    else
      TRAVEX_TRACE(kTravexTag, kTraceError, "-- sender host index is invalid. Actual: %d Expected: %d (its channel)",
                   envelope->senderHostIndex, static_cast<int>(channel));
    TRAVEX_TRACE(kTravexTag, kTraceError, "-- CONTENT_TYPE_TEXT (message ID: %d) message rejected!", envelope->messageId);
    return;
  }
  const std::uint32_t sender = envelope->senderHostIndex;
  // Every body is JSON from another computer: none nests deeper than the parsers go.
  if (json::NestsTooDeep(envelope->body)) {
    TRAVEX_TRACE(kTravexTag, kTraceError,
                 "-- CONTENT_TYPE_TEXT (message ID: %d) message refused: its JSON nests deeper than %zu levels",
                 envelope->messageId, json::kMaxDepth);
    return;
  }
  // The two configuration ids share one handler, which receives the id because a manual connect
  // also marks this computer as configured again.
  switch (envelope->messageId) {
    case MESSAGE_ID_CONFIG:
    case MESSAGE_ID_MANUAL_CONNECT_CONFIG:
      HandleConfigMessage(static_cast<MessageId>(envelope->messageId), sender, envelope->body);
      return;
    case MESSAGE_ID_HOST_SWITCH:
      HandleHostSwitchMessage(sender, envelope->body);
      return;
    case MESSAGE_ID_HOST_SWITCH_MAGNET_CHANGE:
      HandleHostSwitchMagnetChangeMessage(sender, envelope->body);
      return;
    default:
      TRAVEX_TRACE(kTravexTag, kTraceError, "Received message with unknown id: %d\n", envelope->messageId);
      return;
  }
}

// Sends to the entry that has this host id, is paired (status 1) and is not on our own channel. If
// the host is not connected or the write fails, the record is told which host belongs on that
// channel and recovery starts. Unlike SendConfigurationToAllHosts, this path does not look at
// m_synchronizeSettingsWhenConnected.
void TravexDevicePeer::SendConfigurationToHost(const std::string& hostId, const TravexDeviceConfiguration& configuration) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::SendConfigurationToHost(%s)", hostId.c_str());
  const std::string text = configuration.Serialize();
  const std::uint32_t ownIndex = CurrentOrLastKnownPairedHostIndex();
  for (const auto& [key, host] : configuration.hostsinfos) {
    if (host.host_index == ownIndex || host.status != 1 || host.host_id != hostId) continue;
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] sending to channel %d (we are %d)", static_cast<int>(host.host_index),
                 static_cast<int>(ownIndex));
    if (IsConnectedToHost(hostId)) {
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] orsolo says we are connected to hostid %s", hostId.c_str());
      // Only a successful write skips the rest. A failed one falls through and is treated like a
      // host that is not connected.
      if (WriteMessage(host.host_index, MESSAGE_ID_CONFIG, CONTENT_TYPE_TEXT, text)) continue;
    }
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] - host %s is not yet connected.", host.host_name.c_str());
    auto record = OrsoloDevice();
    if (!record) {
      TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] -- cannot get Orsolo Device. Skipping.");
    } else if (host.host_index <= kLastChannel) {
      // The host id is set only when it differs from the one the record already holds for the
      // channel.
      if (record->GetPeerHostId(host.host_index) == hostId) {
        TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- orsolo host ID of channel: %d is already set to %s",
                     static_cast<int>(host.host_index), hostId.c_str());
      } else {
        TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- setting orsolo host ID of channel: %d to %s",
                     static_cast<int>(host.host_index), hostId.c_str());
        // IsConnectedToHost finds a host's channel by comparing these ids, so a host whose id is
        // on no channel would never count as connected.
        record->SetPeerHostId(host.host_index, hostId);
      }
    }
    StartRecoveryMode();
  }
}

// Serializes once and writes the same text to each paired remote host. Hosts that cannot be
// reached are only noted during the loop.
void TravexDevicePeer::SendConfigurationToAllHosts(const TravexDeviceConfiguration& configuration) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::SendConfigurationToAllHosts");
  const std::string text = configuration.Serialize();
  const std::uint32_t ownIndex = CurrentOrLastKnownPairedHostIndex();
  bool needRecovery = false;
  for (const auto& [key, host] : configuration.hostsinfos) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- going through host index: %d name: %s paired: %d",
                 static_cast<int>(host.host_index), host.host_name.c_str(), static_cast<int>(host.status));
    if (host.host_index == ownIndex || host.status != 1) continue;
    if (IsConnectedToHost(host.host_id)) {
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] orsolo says we are connected to hostid %s", host.host_id.c_str());
      if (WriteMessage(host.host_index, MESSAGE_ID_CONFIG, CONTENT_TYPE_TEXT, text)) continue;
    }
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] - host %s is not yet connected.", host.host_name.c_str());
    // With this setting on, a host that is not connected does not start recovery. It can get the
    // configuration later, when HandleDevicePeerConnected reports it.
    if (m_synchronizeSettingsWhenConnected) {
      TRAVEX_TRACE(kTravexTag, kTraceWarning, "[Travex] -- we are required to only send settings to connected hosts.");
    } else {
      needRecovery = true;
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- we need to attempt to reconnect to this host.");
    }
  }
  // Started once after the loop, so the hosts that are connected have been written to before the
  // recovery job is made.
  if (needRecovery) StartRecoveryMode();
}

// Decides between three outcomes: merge, resend ours, or do nothing. A merge happens when we do
// not have the sender as paired yet or when NeedConfigMerge asks for it. Without a merge, our
// configuration goes out only if the received one is behind. After a merge the result is stored
// first, then passed on to the paired hosts, and last a discovery job is told.
void TravexDevicePeer::HandleConfigMessage(MessageId id, std::uint32_t senderHostIndex, const std::string& text) {
  TravexDeviceConfiguration received = TravexDeviceConfiguration::Parse(text);
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::HandleConfigMessage(%s) from host: %d (%s) value: >>>",
               MessageStringFromId(id), static_cast<int>(senderHostIndex),
               received.HostNameFromIndex(senderHostIndex).c_str());
  LogJson(text);
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "<<<");
  TravexDeviceConfiguration own = m_device->Configuration();
  // Counted before `own` is changed, as hostsAdded below compares it with the count after the
  // merge.
  const std::int32_t pairedBefore = own.NumberOfPairedHosts();
  bool merge = false;
  if (senderHostIndex != NO_CURRENT_HOST) {
    // A sender without an entry, or with status 0, forces a merge even if its configuration is not
    // newer; otherwise a newly paired computer could stay unknown here.
    auto senderEntry = own.hostsinfos.find(senderHostIndex);
    if (senderEntry == own.hostsinfos.end() || senderEntry->second.status == 0) {
      TRAVEX_TRACE(kTravexTag, kTraceDebug,
                   "-- our version of host info for host %d indicate not paired yet. Going to update configuration "
                   "(merge).",
                   static_cast<int>(senderHostIndex));
      merge = true;
    }
  }
  // Must come before the comparisons below: it can raise the revision of our own entry in `own`,
  // and they have to judge the configuration with that change in it.
  if (id == MESSAGE_ID_MANUAL_CONNECT_CONFIG) EnsureCurrentConfiguredHost(own);
  if (own.NeedConfigMerge(received)) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug,
                 "-- the remote configuration is more recent than our configuration. Going to update configuration "
                 "(merge).");
    merge = true;
  } else if (!merge) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug,
                 "-- new configuration host info is older or identical to our configuration. NOT updating "
                 "configuration");
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "-- checking is the received configuration (THIS) is behind our configuration (THAT)");
  // Taken before MergeWith changes `own`. It answers whether the sender lacks something we had,
  // and after the merge it would compare against a mixture of both.
  const bool receivedBehind = received.IsBehindConfiguration(own);
  if (!merge) {
    if (receivedBehind) {
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- received configuration is behind our configuration, resending our configuration");
      // Runs before SetConfiguration because it takes `own` by non-const reference: whatever it
      // changes is then both stored and sent.
      bool zonesChanged = UpdateSwitchZones(own);
      m_device->SetConfiguration(own);
      if (zonesChanged) TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- switch zones updated");
      SendConfigurationToAllHosts(own);
    }
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "done");
    // The path without a merge ends here, so neither host added events nor the notice to a
    // discovery job come from it.
    return;
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- merging configuration");
  // Has to run before MergeWith, because it finds new hosts by the difference between the two
  // configurations, and the merge can remove that difference.
  ProduceHostAddedEvents(received, own);
  LogBridges("sender's bridges: ", received);
  LogBridges("bridges before merge: ", own);
  const std::uint32_t ownIndex = CurrentOrLastKnownPairedHostIndex();
  // When MergeWith returns false, nothing is stored or sent from here on, but the host added
  // events produced above have already gone out.
  if (!own.MergeWith(received, senderHostIndex, ownIndex, *m_environment->systemInfo, m_clock())) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "done");
    return;
  }
  // The merge can take over a removal of this very computer from the sender. While a discovery
  // runs here that removal is undone: the entry becomes configured again, its revision goes up by
  // one, and the flag makes sure that the sender hears of it as well.
  bool forcedConfigured = false;
  if (ownIndex != NO_CURRENT_HOST) {
    auto entry = own.hostsinfos.find(ownIndex);
    if (entry != own.hostsinfos.end() && !entry->second.configured && IsDiscovering()) {
      TRAVEX_TRACE(kTravexTag, kTraceDebug,
                   "[Travex] -- after merge the current host is removed but discovering, so setting configured = TRUE");
      entry->second.configured = true;
      entry->second.revision += 1;
      forcedConfigured = true;
    }
  }
  const std::int32_t pairedAfter = own.NumberOfPairedHosts();
  // Compares counts, not identities: 1 paired before and 2 after is true, 2 before and 2 after is
  // false.
  const bool hostsAdded = pairedAfter > pairedBefore;
  if (hostsAdded)
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- new host(s) added (count now: %d - before: %d)", pairedAfter, pairedBefore);
  const bool zonesChanged = UpdateSwitchZones(own);
  if (zonesChanged) TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- switch zones updated - sending config to other hosts");
  if (hostsAdded) TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- host(s) added - sending config to other hosts");
  // Stored before the sends and before the notice to the discovery job, so code that reads the
  // device's configuration from then on gets the merged one.
  m_device->SetConfiguration(own);
  const std::uint32_t deviceIndex = m_device->CurrentPairedHostIndex();
  // Decides only whether the sender gets an answer; the other paired hosts are sent the result
  // either way. Holding back an answer without a reason helps keep two computers that already
  // agree from replying to each other endlessly.
  const bool mustSend = receivedBehind || forcedConfigured || hostsAdded || zonesChanged;
  // With ourselves on channel 0, the sender on 1 and a third paired host on 2, only channel 2 is
  // sent to when there is no reason to answer. If a host was added, channels 1 and 2 both are.
  for (const auto& [key, host] : own.hostsinfos) {
    if (host.host_index == deviceIndex) {
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- Not sending config to ourself (ch %d).",
                   static_cast<int>(host.host_index));
    } else if (!mustSend && host.host_index == senderHostIndex) {
      TRAVEX_TRACE(kTravexTag, kTraceDebug,
                   "[Travex] -- Not replying to sender with config (ch %d, we are %d) because no mustSend reason.",
                   static_cast<int>(host.host_index), static_cast<int>(deviceIndex));
    } else if (host.status == 1) {
      TRAVEX_TRACE(kTravexTag, kTraceDebug,
                   "[Travex] -- HandleConfigMessage: Sending configuration to %s (ch %d, we are %d, sender is %d)",
                   host.host_name.c_str(), static_cast<int>(host.host_index), static_cast<int>(deviceIndex),
                   static_cast<int>(senderHostIndex));
      SendConfigurationToHost(host.host_id, own);
    } else {
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- Not sending config to ch %d because it is unpaired.",
                   static_cast<int>(host.host_index));
    }
  }
  // The sender's id is looked up in the merged configuration, since before the merge our entry for
  // it may have been absent.
  NotifyConfigurationReceived(own.HostIdFromIndex(senderHostIndex));
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "done");
}

// Marks this computer as configured in the given configuration and stores that on the device at
// once. The caller's object is changed in place, so it stays equal to what was handed to the
// device. An entry already configured is left as it is, with no new revision and no store.
void TravexDevicePeer::EnsureCurrentConfiguredHost(TravexDeviceConfiguration& configuration) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::EnsureCurrentConfiguredHost()");
  const std::uint32_t ownIndex = CurrentOrLastKnownPairedHostIndex();
  if (ownIndex == NO_CURRENT_HOST) return;
  // The subscript creates an entry when there is none. The test above keeps it from creating one
  // for the value that means "no current host".
  HostInfo& entry = configuration.hostsinfos[ownIndex];
  if (entry.configured) return;
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- current host is being added back, setting configured = TRUE");
  entry.configured = true;
  entry.revision += 1;
  m_device->SetConfiguration(configuration);
}

// Reports hosts that the sender has as paired and configured while our entry for the same index is
// not both. Neither configuration is changed, although both are passed by non-const reference.
void TravexDevicePeer::ProduceHostAddedEvents(TravexDeviceConfiguration& received, TravexDeviceConfiguration& own) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::ProduceHostAddedEvents() begin...");
  const std::uint32_t ownIndex = CurrentOrLastKnownPairedHostIndex();
  const auto count = static_cast<std::uint32_t>(received.hostsinfos.size());
  for (std::uint32_t i = 0; i < count; ++i) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- going through host index: %u", i);
    // Uses find and not the subscript, so that looking at an index without an entry does not add
    // an empty one to either map.
    auto theirs = received.hostsinfos.find(i);
    auto ours = own.hostsinfos.find(i);
    if (theirs == received.hostsinfos.end() || ours == own.hostsinfos.end()) continue;
    // A host counts as already known only when it is both paired and configured here. One with
    // status 1 that is no longer configured is reported again when the sender has it configured.
    if (ours->second.status != 0 && ours->second.configured) continue;
    const HostInfo& added = theirs->second;
    // Our own index is left out, so this computer is not announced to itself as an added host.
    if (added.status != 0 && i != ownIndex && added.configured) {
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- host %s has just been added. Firing event.",
                   added.host_name.c_str());
      Feature()->ProduceHostAddedEvent(m_deviceInfo, added.host_id, added.host_name);
    }
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::ProduceHostAddedEvents() ...end");
}

// Does nothing when the peer has no such job. Like StopDiscovery, it matches on the peer alone, so
// a job whose IsDiscovery() is false is told too.
void TravexDevicePeer::NotifyConfigurationReceived(const std::string& hostId) {
  auto job = CurrentJobManager()->JobFromType<AutoDiscoveryJob>([this](AutoDiscoveryJob* candidate) {
    return candidate->Peer() == this;
  });
  if (job) job->OnTravexConfigurationReceivedForHost(hostId, m_deviceInfo);
}

// A host is connected only if three things hold: the connection manager has a connection to it,
// its id is set on one of this mouse's channels, and the record reports that channel as connected.
// A working link to the computer is therefore not enough by itself.
bool TravexDevicePeer::IsConnectedToHost(const std::string& hostId) {
  bool connected = false;
  try {
    if (!Layer().GetConnectionMgr().CheckConnection(hostId)) {
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "host not connected");
    } else if (auto record = OrsoloDevice(); !record) {
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "orsolo get device failed");
    } else {
      std::uint32_t match = NO_CURRENT_HOST;
      // NO_CURRENT_HOST serves as "not found yet" and ends the search at the first match, so an id
      // present on two channels is judged by the lower one.
      for (std::uint32_t channel = 0; channel <= kLastChannel && match == NO_CURRENT_HOST; ++channel) {
        if (record->GetPeerHostId(channel) == hostId) match = channel;
        else TRAVEX_TRACE(kTravexTag, kTraceDebug, "host is not peer %d", static_cast<int>(channel));
      }
      if (match == NO_CURRENT_HOST) {
        TRAVEX_TRACE(kTravexTag, kTraceDebug, "no peers match host id");
      } else {
        connected = record->IsPeerConnected(match);
        if (!connected) TRAVEX_TRACE(kTravexTag, kTraceDebug, "host is peer %d but not connected", static_cast<int>(match));
      }
    }
  } catch (const net::Exception& error) {
    // An exception counts as "not connected" and does not leave this method, so the sending loops
    // go on to the next host.
    TRAVEX_TRACE(kTravexTag, kTraceError, "%s", error.Report().c_str());
    connected = false;
  } catch (const std::exception& error) {
    TRAVEX_TRACE(kTravexTag, kTraceError, "%s", error.what());
    connected = false;
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "host: %s, connected status: %d", hostId.c_str(), connected ? 1 : 0);
  return connected;
}

// Collects the ids of the hosts that have a name in the configuration, leaving out our own
// channel. Pairing status and connection are not looked at, so an unpaired host that still has a
// name is included.
std::set<std::string> TravexDevicePeer::RemoteHosts() {
  TravexDeviceConfiguration configuration = m_device->Configuration();
  const std::uint32_t ownIndex = CurrentOrLastKnownPairedHostIndex();
  std::set<std::string> hosts;
  // Without our own index this computer could not be told apart and would end up among the remote
  // hosts, so the result is empty.
  if (ownIndex == NO_CURRENT_HOST) {
    TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] TravexDevicePeer::RemoteHosts() last known paired host is -1!");
    TRAVEX_TRACE(kTravexTag, kTraceError,
                 "       -- we cannot retrieve the list of remote hosts as we don't know which one is the current host.");
    return hosts;
  }
  for (std::uint32_t index = 0; index <= kLastChannel; ++index) {
    if (index == ownIndex) continue;
    if (!configuration.HostNameFromIndex(index).empty()) hosts.insert(configuration.HostIdFromIndex(index));
  }
  return hosts;
}

// Produces an event for each paired remote host with its state at this moment. No earlier state is
// compared, so calling it again repeats the events even if nothing has changed.
void TravexDevicePeer::FireHostConnectedStateEvents() {
  // A local object, so a listener that changes the device's configuration during an event does not
  // disturb the loop over its hosts.
  TravexDeviceConfiguration configuration = m_device->Configuration();
  auto feature = Feature();
  const std::uint32_t ownIndex = CurrentOrLastKnownPairedHostIndex();
  for (const auto& [key, host] : configuration.hostsinfos) {
    if (host.host_index == ownIndex || host.status != 1) continue;
    bool connected = IsConnectedToHost(host.host_id);
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Producing %s(%s)", connected ? "OnHostConnected" : "OnHostDisconnected",
                 host.host_id.c_str());
    feature->ProduceHostConnectedEvent(m_deviceInfo, host.host_id, host.host_index, connected);
  }
}

void TravexDevicePeer::HandleDevicePeerConnected(std::uint32_t channel, const std::string& hostId) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] TravexDevicePeer::HandleDevicePeerConnected - PID = 0x%08x, unitID = 0x%08x on channel %u",
               m_deviceInfo.deviceId, m_deviceInfo.unitId, channel);
  // Produced before the checks below, so listeners hear of the connection even when no
  // configuration is sent.
  Feature()->ProduceHostConnectedEvent(m_deviceInfo, hostId, channel, true);
  // While either job is present, a new connection does not trigger a send from here.
  if (IsDiscovering() || IsRecovering()) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug,
                 "[Travex] -- discovery or recovery mode is running. Not sending our configuration to host %s",
                 hostId.c_str());
    return;
  }
  TravexDeviceConfiguration configuration = m_device->Configuration();
  // A host missing from our configuration is not sent its contents, even though it has connected
  // to this mouse.
  if (configuration.HostIndexFromID(hostId) != NO_CURRENT_HOST) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- we can send our configuration to host %s", hostId.c_str());
    SendConfigurationToHost(hostId, configuration);
  } else {
    TRAVEX_TRACE(kTravexTag, kTraceDebug,
                 "[Travex] -- host %s is not part of our configuration. Not sending our configuration to it.",
                 hostId.c_str());
  }
}

void TravexDevicePeer::HandleDevicePeerDisconnected(std::uint32_t channel, const std::string& hostId) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] TravexDevicePeer::HandleDevicePeerDisconnected - hostId = %s, PID = 0x%08x, unitID = 0x%08x on "
               "channel %u",
               hostId.c_str(), m_deviceInfo.deviceId, m_deviceInfo.unitId, channel);
  Feature()->ProduceHostConnectedEvent(m_deviceInfo, hostId, channel, false);
  // Called for any host that drops off, without looking it up in the configuration. If several go
  // in a row, the checks in StartRecoveryMode keep it to one job.
  StartRecoveryMode();
}

void TravexDevicePeer::HandleDeviceDisabled() {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::HandleDeviceDisabled PID = 0x%08x, unitID = 0x%08x",
               m_deviceInfo.deviceId, m_deviceInfo.unitId);
  // Zero is also the value the field starts with, so a disabled mouse reads like one without a
  // recorded connect time.
  SetLastConnectTime(0);
}

// Only sets the flag; nothing is sent or started here. SendConfigurationToAllHosts reads it the
// next time it meets a host that cannot be reached.
void TravexDevicePeer::SynchronizeSettingsWhenConnected(bool synchronize) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] TravexDevicePeer::SynchronizeSettingsWhenConnected(%d) - PID = 0x%08x, unitID = 0x%08x",
               synchronize ? 1 : 0, m_deviceInfo.deviceId, m_deviceInfo.unitId);
  m_synchronizeSettingsWhenConnected = synchronize;
}

}  // namespace corvane::travex
