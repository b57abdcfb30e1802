// The device peer's life cycle: what it keeps across runs, when it sets the peer layer's
// record of the mouse up and tears it down, and the configuration's hosts as the record's
// per-channel peers.

#include "CrossPlatform/travex/src/TravexDevicePeer.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <typeinfo>

#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/lib/orsolo/src/DeviceMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/src/TravexDevicePeerEventProxy.h"
#include "CrossPlatform/travex/src/TravexHostEnvironment.h"
#include "CrossPlatform/travex/src/TravexIoC.h"
#include "CrossPlatform/travex/src/TravexLog.h"
#include "CrossPlatform/travex/src/TravexSwitchZone.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/net/Exception.h"
#include "Platform/secrets/SecretStore.h"

namespace corvane::travex {

namespace {

// Sets up the peer layer's record of one mouse once four things are known: a channel, an active
// session, a time of last connection and a usable crypto identifier. Whatever supplies one of them
// ends in AttemptStart, which does nothing while the peer is started. A new channel or identifier
// goes through Stop first, because the record is created with both. The identifier is kept in the
// secret store, with the user defaults as fallback, and the store's late answers come back as jobs
// on the main thread. The time of connection is written to the defaults at spaced intervals, and
// the destructor writes one still waiting.
constexpr const char* kNoIdentifier = "err";

// Two digits make a byte, high half first: "1aF" gives 0x1a and then 0x0f, and empty text gives no
// bytes. Any other character throws, so a "0x" prefix is not accepted. The message states only the
// length, which keeps the identifier out of the log.
std::vector<std::uint8_t> FromHex(const std::string& text) {
  auto digit = [&text](char c) -> std::uint8_t {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    throw std::invalid_argument("the crypto identifier is not hexadecimal text (" + std::to_string(text.size()) +
                                " characters)");
  };
  std::vector<std::uint8_t> bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    // The last of an odd number of digits is a byte of its own.
    if (i + 1 == text.size()) bytes.push_back(digit(text[i]));
    else bytes.push_back(static_cast<std::uint8_t>(digit(text[i]) << 4 | digit(text[i + 1])));
  }
  return bytes;
}

// Ids are written in lower-case hexadecimal without padding: 0x1a2b and 0x3c with prefix "Cid"
// give "Cid_1a2b_3c". Values already saved are found by this exact form, so a change to it would
// lose sight of them.
std::string PersistenceKey(const char* prefix, const DeviceInfo& device) {
  char key[64];
  std::snprintf(key, sizeof key, "%s_%x_%x", prefix, device.deviceId, device.unitId);
  return key;
}

// Call it only inside a catch block: it throws the current exception again to learn its type, and
// with none being handled the bare throw would end the program.
void LogCaught(const char* where) {
  try {
    throw;
  } catch (const net::Exception& error) {
    TRAVEX_TRACE(kTravexTag, kTraceError, "%s: %s", where, error.Report().c_str());
  } catch (const std::exception& error) {
    TRAVEX_TRACE(kTravexTag, kTraceError, "%s: %s", where, error.what());
  } catch (...) {
    TRAVEX_TRACE(kTravexTag, kTraceError, "%s: Caught unknown exception!", where);
  }
}

}  // namespace

// The device pointer is used in the initializers, so it must not be null, and it is kept for later
// calls, so the device has to outlive the peer. The stored time and identifier are loaded before
// AttemptStart, which needs both.
TravexDevicePeer::TravexDevicePeer(ITravexDevice* device, bool sessionActive, MillisecondsClock clock,
                                   std::shared_ptr<PairedHostIndexCache> pairedHostIndices, runloop::RunLoop& mainLoop,
                                   ::corvane::IoC::Context& context)
    : JobTarget<TravexDevicePeer>(mainLoop, context),
      m_device(device),
      m_deviceInfo(device->DeviceInfo()),
      m_pairedHostIndex(device->CurrentPairedHostIndex()),
      m_sessionActive(sessionActive),
      m_clock(std::move(clock)),
      m_pairedHostIndices(std::move(pairedHostIndices)),
      m_environment(CurrentHostEnvironment()) {
  // Tests the members and not the parameters, which have been moved from by now.
  if (!m_clock) throw std::invalid_argument("a device peer needs its facade's clock");
  if (!m_pairedHostIndices) throw std::invalid_argument("a device peer needs its facade's paired host indices");
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] TravexDevicePeer::TravexDevicePeer() - PID = 0x%08x, unitID = 0x%08x, current paired host = %d",
               m_deviceInfo.deviceId, m_deviceInfo.unitId, static_cast<int>(m_pairedHostIndex));
  // The default of 0 means that no connection is on record, and AttemptStart does not start on it.
  if (m_environment->userDefaults)
    m_lastConnectTime = m_environment->userDefaults->integerForKey(LastConnectTimePersistenceKey(), 0);
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::TravexDevicePeer() - lastConnectTime = %lld",
               static_cast<long long>(m_lastConnectTime));
  // May be kNoIdentifier while the store is still reading. AttemptStart below then declines, and
  // StoredCryptoIdentifierRead tries again later.
  m_cryptoIdentifier = StoredCryptoIdentifier();
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::TravexDevicePeer() - cryptoIdentifier = %s",
               MaskedIdentifier());
  AttemptStart();
  m_contentHandlers[CONTENT_TYPE_TEXT] = [this](const std::uint8_t* bytes, std::uint32_t length,
                                                std::uint32_t channel) { HandleTextMessage(bytes, length, channel); };
}

TravexDevicePeer::~TravexDevicePeer() {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::~TravexDevicePeer()");
  // A waiting timer means the newest time is not saved yet. It is cancelled, since its callback
  // holds a pointer to this peer, and the write is done here instead.
  if (m_lastConnectTimeWrite && m_lastConnectTimeWrite->active()) {
    m_lastConnectTimeWrite->cancel();
    WriteLastConnectTime();
  }
  // An exception that left a destructor would end the program, so whatever is thrown here goes no
  // further than the log.
  try {
    StopDiscovery();
    // Leads to Stop, which takes the event proxy off the record; the proxy was built with a
    // pointer to this peer and must not be called afterwards.
    SessionDidResignActive();
  } catch (const std::exception& error) {
    TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] TravexDevicePeer::~TravexDevicePeer() ignoring exception %s, %s",
                 typeid(error).name(), error.what());
  } catch (...) {
    TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] TravexDevicePeer::~TravexDevicePeer() ignoring exception %s, %s",
                 "unknown", "");
  }
}

orsolo::HostContext& TravexDevicePeer::Layer() const { return *m_environment->layer; }

// Looked up on each call instead of being kept, so callers must expect null once the record is
// deleted or if it was never added.
std::shared_ptr<orsolo::Device> TravexDevicePeer::OrsoloDevice() const {
  return Layer().GetDeviceMgr().GetDevice(m_deviceInfo.deviceId, m_deviceInfo.unitId);
}

// For the traces, which should show whether there is an identifier but not what it is. Empty text
// and kNoIdentifier both count as none, here and in the other tests.
const char* TravexDevicePeer::MaskedIdentifier() const {
  return m_cryptoIdentifier == kNoIdentifier || m_cryptoIdentifier.empty() ? kNoIdentifier : kMaskedIdentifier;
}

std::string TravexDevicePeer::LastConnectTimePersistenceKey() const {
  return PersistenceKey("LastConnectTime", m_deviceInfo);
}

std::string TravexDevicePeer::CryptoIdentifierPersistenceKey() const { return PersistenceKey("Cid", m_deviceInfo); }

// Returns the identifier at once if it can, from the store or else from the defaults;
// kNoIdentifier means none yet or none at all.
std::string TravexDevicePeer::StoredCryptoIdentifier() {
  secrets::SecretStore* store = m_environment->secretStore;
  if (!store) return LeftCryptoIdentifier(nullptr);
  try {
    return TakeStoredCryptoIdentifier(store->Get(CryptoIdentifierPersistenceKey()));
  } catch (const secrets::NotReadYet&) {
    // The store reads it off the main thread: the peer takes it up once it is read.
    store->GetThen(CryptoIdentifierPersistenceKey(), [handle = JobHandle()](secrets::SecretStore::Reading reading) {
      handle.PostJobOnMainThread(
          [reading = std::move(reading)](TravexDevicePeer* peer) { peer->StoredCryptoIdentifierRead(reading); },
          "StoredCryptoIdentifierRead");
    });
    // Not a failure, only nothing yet: the peer stays unstarted until the reading arrives.
    return kNoIdentifier;
  } catch (const std::exception& error) {
    // A keyring that is locked or does not answer: the device tells it again when it connects.
    TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] -- the crypto identifier cannot be read from the credential store: %s",
                 error.what());
    return LeftCryptoIdentifier(store);
  }
}

// Turns what the store returned into the identifier. An empty value is treated like a missing one
// and falls back to the copy in the defaults.
std::string TravexDevicePeer::TakeStoredCryptoIdentifier(const std::optional<std::vector<std::uint8_t>>& kept) {
  secrets::SecretStore* store = m_environment->secretStore;
  if (!kept || kept->empty()) return LeftCryptoIdentifier(store);
  // The identifier lives in the store only: a copy left in the defaults goes.
  const std::string key = CryptoIdentifierPersistenceKey();
  if (defaults::UserDefaults* userDefaults = m_environment->userDefaults; userDefaults && userDefaults->contains(key))
    userDefaults->remove(key);
  // The store holds the identifier's characters as bytes, the way DeviceConnect and
  // LeftCryptoIdentifier put them there, not the bytes that FromHex makes of them.
  return std::string(kept->begin(), kept->end());
}

// Second half of StoredCryptoIdentifier, run as a job on the main thread when the store could not
// answer straight away.
void TravexDevicePeer::StoredCryptoIdentifierRead(const secrets::SecretStore::Reading& reading) {
  // The device told its identifier meanwhile: that one counts.
  if (m_cryptoIdentifier != kNoIdentifier && !m_cryptoIdentifier.empty()) return;
  if (reading.failure) {
    TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] -- the crypto identifier cannot be read from the credential store: %s",
                 reading.failure->c_str());
    m_cryptoIdentifier = LeftCryptoIdentifier(m_environment->secretStore);
  } else {
    m_cryptoIdentifier = TakeStoredCryptoIdentifier(reading.value);
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::StoredCryptoIdentifierRead() - cryptoIdentifier = %s",
               MaskedIdentifier());
  // The constructor's own attempt found no identifier, so the start has to be tried again now.
  AttemptStart();
}

// Returns the copy in the user defaults without waiting, and with a store given also begins to
// move it there. A null store means that the copy is only read.
std::string TravexDevicePeer::LeftCryptoIdentifier(secrets::SecretStore* store) {
  defaults::UserDefaults* userDefaults = m_environment->userDefaults;
  if (!userDefaults) return kNoIdentifier;
  const std::string key = CryptoIdentifierPersistenceKey();
  auto left = userDefaults->stringForKey(key);
  if (!left || left->empty()) return kNoIdentifier;
  if (store) {
    // The defaults' copy goes only once the store says it kept the identifier: until then
    // it is the only one.
    store->PutThen(key, std::vector<std::uint8_t>(left->begin(), left->end()),
                   [handle = JobHandle(), key, moved = *left](std::optional<std::string> failure) {
                     handle.PostJobOnMainThread(
                         [key, moved, failure](TravexDevicePeer* peer) { peer->LeftCryptoIdentifierStored(key, moved, failure); },
                         "LeftCryptoIdentifierStored");
                   });
  }
  return *left;
}

// Last step of the move into the store. The defaults' copy is removed only if it still equals what
// was stored; if A was moved and the defaults hold B by now, B stays.
void TravexDevicePeer::LeftCryptoIdentifierStored(const std::string& key, const std::string& moved,
                                                   const std::optional<std::string>& failure) {
  if (failure) {
    TRAVEX_TRACE(kTravexTag, kTraceError,
                 "[Travex] -- the crypto identifier could not be moved to the credential store: %s", failure->c_str());
    // The copy in the defaults remains, so a later run can read it and try the move again.
    return;
  }
  defaults::UserDefaults* userDefaults = m_environment->userDefaults;
  if (!userDefaults) return;
  // A copy the defaults were given since is not the one the store kept.
  if (auto left = userDefaults->stringForKey(key); left && *left == moved) userDefaults->remove(key);
}

// Creates the record if everything needed is there, and otherwise only traces what is missing. It
// can be called at any time and as often as wanted; exceptions from setting up the record are
// logged and not passed on.
void TravexDevicePeer::AttemptStart() {
  if (m_started) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug,
                 "[Travex] TravexDevicePeer::AttemptStart() - PID = 0x%08x, unitID = 0x%08x, already started",
                 m_deviceInfo.deviceId, m_deviceInfo.unitId);
    return;
  }
  // The last known channel will do, so a start is possible before the mouse has told its current
  // one.
  const std::uint32_t channel = CurrentOrLastKnownPairedHostIndex();
  if (channel == NO_CURRENT_HOST || !m_sessionActive || m_lastConnectTime == 0 || m_cryptoIdentifier == kNoIdentifier ||
      m_cryptoIdentifier.empty()) {
    m_started = false;
    TRAVEX_TRACE(kTravexTag, kTraceDebug,
                 "[Travex] TravexDevicePeer::AttemptStart() - PID = 0x%08x, unitID = 0x%08x, not ready "
                 "(%s,ch=%d,lct=%lld,cid=%s)",
                 m_deviceInfo.deviceId, m_deviceInfo.unitId, m_sessionActive ? "active" : "inactive",
                 static_cast<int>(channel), static_cast<long long>(m_lastConnectTime), MaskedIdentifier());
    return;
  }
  // Set before the record is made and kept if that fails, so further calls return early until Stop
  // clears it.
  m_started = true;
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] TravexDevicePeer::AttemptStart() - PID = 0x%08x, unitID = 0x%08x, cid=%s, starting",
               m_deviceInfo.deviceId, m_deviceInfo.unitId, MaskedIdentifier());
  try {
    orsolo::DeviceMgr& registry = Layer().GetDeviceMgr();
    if (registry.GetDevice(m_deviceInfo.deviceId, m_deviceInfo.unitId)) {
      TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] -- device has already been added to Orsolo.");
      return;
    }
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::SessionDidBecomeActive() creating device with channel %d",
                 static_cast<int>(channel));
    // Channel and identifier are handed over only here, which is why a change of either needs Stop
    // and a new start. Identifier text that is not hexadecimal throws while the arguments are
    // built and is logged below.
    auto record = registry.AddDevice(m_deviceInfo.deviceId, m_deviceInfo.unitId, channel, CryptoIdentifier(),
                                     m_environment->Password());
    if (!record) return;
    // Kept as a member because Stop has to unregister this same object.
    m_eventHandler = std::make_shared<TravexDevicePeerEventProxy>(this);
    TRAVEX_TRACE(kTravexTag, kTraceDebug,
                 "[Travex] TravexDevicePeer::SessionDidBecomeActive RegisterEventHandler - PID = 0x%08x, unitID = 0x%08x",
                 m_deviceInfo.deviceId, m_deviceInfo.unitId);
    record->RegisterEventHandler(m_eventHandler);
    record->SetLastConnectTime(m_lastConnectTime);
    // Comes after AddDevice because it looks the record up in the registry again.
    SetOrsoloPeers();
  } catch (...) {
    LogCaught("[Travex] TravexDevicePeer::AttemptStart()");
  }
}

// Undoes AttemptStart and has no effect unless the peer is started. The identifier, channel and
// time of connection are kept, so a later AttemptStart can build the record anew.
void TravexDevicePeer::Stop() {
  if (!m_started) return;
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::Stop() - PID = 0x%08x, unitID = 0x%08x, stopping",
               m_deviceInfo.deviceId, m_deviceInfo.unitId);
  m_started = false;
  m_recoveryRetry.Cancel();
  // There may be no record although the peer is started, for instance when AddDevice returned
  // none.
  if (auto record = OrsoloDevice()) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug,
                 "[Travex] TravexDevicePeer::Stop UnregisterEventHandler - PID = 0x%08x, unitID = 0x%08x",
                 m_deviceInfo.deviceId, m_deviceInfo.unitId);
    // The record is shared, so it can outlive its deletion from the registry; the handler is taken
    // off first so that it no longer reaches this peer.
    if (m_eventHandler) record->UnregisterEventHandler(m_eventHandler);
    Layer().GetDeviceMgr().DeleteDevice(m_deviceInfo.deviceId, m_deviceInfo.unitId);
  }
}

// Takes up the identifier the mouse reports, notes the time and starts. If the identifier cannot
// be read, the one already known stays in use.
void TravexDevicePeer::DeviceConnect() {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::DeviceConnect() - PID = 0x%08x, unitID = 0x%08x",
               m_deviceInfo.deviceId, m_deviceInfo.unitId);
  std::string identifier = m_device->ReadCryptoIdentifier();
  if (identifier == kNoIdentifier || identifier.empty()) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::TravexDevicePeer() - failed to read cryptoIdentifier");
  } else if (identifier != m_cryptoIdentifier) {
    m_cryptoIdentifier = identifier;
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::TravexDevicePeer() - cryptoIdentifier = %s",
                 MaskedIdentifier());
    // A failed write is only logged: the identifier in memory serves this run, and the comparison
    // above will not write it again while it stays the same.
    if (m_environment->secretStore) {
      try {
        m_environment->secretStore->Put(CryptoIdentifierPersistenceKey(),
                                        std::vector<std::uint8_t>(identifier.begin(), identifier.end()));
      } catch (const std::exception& error) {
        TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] -- the crypto identifier could not be stored: %s", error.what());
      }
    }
    // A running record was made with the former identifier, so it goes, and AttemptStart below
    // makes one with the new.
    Stop();
  }
  // Whole seconds since the Unix epoch, by the system clock. It must be set before AttemptStart,
  // which refuses to start on 0, as on a first connection.
  SetLastConnectTime(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  AttemptStart();
}

void TravexDevicePeer::SessionDidBecomeActive() {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::SessionDidBecomeActive() - PID = 0x%08x, unitID = 0x%08x",
               m_deviceInfo.deviceId, m_deviceInfo.unitId);
  // Set before the attempt, which declines while the session is inactive.
  m_sessionActive = true;
  AttemptStart();
}

void TravexDevicePeer::SessionDidResignActive() {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::SessionDidResignActive() - PID = 0x%08x, unitID = 0x%08x",
               m_deviceInfo.deviceId, m_deviceInfo.unitId);
  m_sessionActive = false;
  Stop();
}

// The value is kept in any case but reaches the record only while started; otherwise AttemptStart
// passes it on when it creates one.
void TravexDevicePeer::SetLastConnectTime(std::int64_t seconds) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] TravexDevicePeer::SetLastConnectTime() - PID = 0x%08x, unitID = 0x%08x, lastConnectTime=%lld",
               m_deviceInfo.deviceId, m_deviceInfo.unitId, static_cast<long long>(seconds));
  m_lastConnectTime = seconds;
  if (m_started) {
    if (auto record = OrsoloDevice()) {
      record->SetLastConnectTime(seconds);
      // A connection of the mouse to this computer switches its record on again.
      if (seconds != 0) record->SetEnabled(true);
    }
  }
  StoreLastConnectTime();
}

// Keeps writes at least kLastConnectTimeSpacing apart without losing the newest value. With a
// spacing S and a write at 0, a time set at S/4 starts a timer for the remaining 3S/4; another set
// at S/2 returns here, and the timer then writes that later one.
void TravexDevicePeer::StoreLastConnectTime() {
  if (!m_environment->userDefaults || (m_lastConnectTimeWrite && m_lastConnectTimeWrite->active())) return;
  const runloop::TimePoint now = MainLoop().now();
  if (!m_lastConnectTimeWritten || now - *m_lastConnectTimeWritten >= kLastConnectTimeSpacing) {
    WriteLastConnectTime();
    return;
  }
  // The timer goes with the peer (its destructor writes what waits).
  m_lastConnectTimeWrite = MainLoop().addTimer(*m_lastConnectTimeWritten + kLastConnectTimeSpacing - now,
                                               [this] { WriteLastConnectTime(); });
}

// Writes the time as it stands now, so one write covers several changes. The defaults are used
// unchecked: StoreLastConnectTime, which also starts the timer, has tested them before.
void TravexDevicePeer::WriteLastConnectTime() {
  m_lastConnectTimeWritten = MainLoop().now();
  m_environment->userDefaults->set(LastConnectTimePersistenceKey(), plist::Value(m_lastConnectTime));
}

// Returns whether the index differs from the one held. The same index again is still remembered
// and still attempts a start.
bool TravexDevicePeer::SetPairedHostIndex(std::uint32_t hostIndex) {
  const bool changed = hostIndex != m_pairedHostIndex;
  if (changed) {
    m_pairedHostIndex = hostIndex;
    // The record is bound to the old channel, so it is removed before a start on the new one.
    Stop();
  }
  // An unknown index is not cached, so the last real one stays available to
  // CurrentOrLastKnownPairedHostIndex. Going from 1 to NO_CURRENT_HOST stops the peer, and a later
  // AttemptStart can still use the cached channel.
  if (hostIndex == NO_CURRENT_HOST) return changed;
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::SetPairedHostIndex(%d)", static_cast<int>(hostIndex));
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- caching the paired host index");
  m_pairedHostIndices->Remember(m_deviceInfo, hostIndex);
  AttemptStart();
  return changed;
}

// Falls back on the cache shared with the facade, and returns NO_CURRENT_HOST only if that has
// nothing for this mouse either.
std::uint32_t TravexDevicePeer::CurrentOrLastKnownPairedHostIndex() const {
  if (m_pairedHostIndex != NO_CURRENT_HOST) return m_pairedHostIndex;
  TRAVEX_TRACE(kTravexTag, kTraceWarning,
               "[Travex] TravexDevicePeer::CurrentOrLastKnownPairedHostIndex() - unknown paired host index.");
  TRAVEX_TRACE(kTravexTag, kTraceWarning, "[Travex] -- trying to figure it out from the last previous known value.");
  // Used in the traces only; the cache is searched by the mouse alone.
  const std::string hostId = ThisHostId();
  const std::optional<std::uint32_t> found = m_pairedHostIndices->Find(m_deviceInfo);
  if (!found) {
    TRAVEX_TRACE(kTravexTag, kTraceWarning, "[Travex] -- no previous cached value of paired host found for host %s",
                 hostId.c_str());
    return NO_CURRENT_HOST;
  }
  TRAVEX_TRACE(kTravexTag, kTraceWarning, "[Travex] -- we have last cached value of paired host index %d for host %s",
               static_cast<int>(*found), hostId.c_str());
  return *found;
}

// Throws on text that is not hexadecimal, kNoIdentifier included, since "r" is no such digit.
// AttemptStart rules that value out first and makes this call inside its try block.
std::vector<std::uint8_t> TravexDevicePeer::CryptoIdentifier() const { return FromHex(m_cryptoIdentifier); }

// Tells the record which host sits on each of the other channels. An id the record already has is
// not set again, so repeated calls do no extra work, and an entry that is unpaired or has no id
// leaves the record's peer as it was.
void TravexDevicePeer::SetOrsoloPeers() {
  const std::uint32_t channel = CurrentOrLastKnownPairedHostIndex();
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] TravexDevicePeer::SetOrsoloPeers() - PID = 0x%08x, unitID = 0x%08x, current paired host = %d",
               m_deviceInfo.deviceId, m_deviceInfo.unitId, static_cast<int>(channel));
  auto record = OrsoloDevice();
  if (!record) {
    TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] -- cannot get Orsolo Device. Returning.");
    return;
  }
  TravexDeviceConfiguration configuration = m_device->Configuration();
  for (const auto& [key, host] : configuration.hostsinfos) {
    // Our own channel is not a peer of itself.
    if (host.host_index == channel) continue;
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- going through host index: %d name: %s paired: %d",
                 static_cast<int>(host.host_index), host.host_name.c_str(), static_cast<int>(host.status));
    // Channels above 2 have no peer in the record.
    if (host.status == 1 && !host.host_id.empty() && host.host_index <= 2 &&
        host.host_id != record->GetPeerHostId(host.host_index)) {
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- setting host ID of channel: %d to %s",
                   static_cast<int>(host.host_index), host.host_id.c_str());
      record->SetPeerHostId(host.host_index, host.host_id);
    }
  }
  if (configuration.global_settings.enabled != 0) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Travex is enabled for %s, so enabling cloud discovery.",
                 m_deviceInfo.name.c_str());
    Feature()->EnableCloudDiscovery();
  }
}

// The platform's registrations have to be in place before resolving. With no facade registered the
// resolve throws registration_exception, which ThisHostId turns into an empty id; other callers
// must expect it.
std::shared_ptr<ITravex> TravexDevicePeer::Feature() const {
  travex::IoC::EnsurePlatformRegistered();
  return ::corvane::IoC::Resolve<std::shared_ptr<ITravex>>();
}

std::string TravexDevicePeer::ThisHostId() const {
  try {
    return Feature()->HostId();
  } catch (const ::corvane::IoC::registration_exception&) {
    return {};  // no facade yet: the traces go without it
  }
}

void TravexDevicePeer::LogBridges(const char* title, TravexDeviceConfiguration& configuration) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "%s", title);
  for (std::uint32_t i = 0; i <= 2; ++i) {
    // Searched and not indexed, so that tracing cannot add an entry to the configuration; a
    // channel without one is skipped.
    auto found = configuration.hostsinfos.find(i);
    if (found == configuration.hostsinfos.end()) continue;
    for (const Bridge& bridge : found->second.bridges)
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "    bridge ch[%d]: %s to %d", static_cast<int>(i), bridge.edge.c_str(),
                   static_cast<int>(bridge.target_host_index));
  }
}

}  // namespace corvane::travex
