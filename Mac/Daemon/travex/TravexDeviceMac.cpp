#include "Mac/Daemon/travex/TravexDeviceMac.h"

#include "Mac/Common/OtherAdditions/Trace.h"

using corvane::travex::DeviceInfo;
using corvane::travex::TravexDeviceConfiguration;

namespace {
constexpr const char* kTag = "QBPDeviceImplementation";
}

TravexDeviceMac::TravexDeviceMac(TravexDeviceSink* owner) : m_owner(owner) {
  corv::trace(kTag, 3, "[Travex] TravexDeviceMac(%p) object created at %p", static_cast<void*>(owner),
              static_cast<void*>(this));
}

TravexDeviceMac::~TravexDeviceMac() {
  corv::trace(kTag, 3, "[Travex] TravexDeviceMac(%p) object is being deleted.", static_cast<void*>(this));
}

DeviceInfo TravexDeviceMac::DeviceInfo() {
  // Kept once both ids are known: a mouse whose setup was cut short by its leaving reads
  // without its unit id for a while, and a peer made under that identity would never match
  // the mouse's other computers.
  if (m_owner && (m_deviceInfo.deviceId == 0 || m_deviceInfo.unitId == 0)) m_deviceInfo = m_owner->deviceInfo();
  return m_deviceInfo;
}

void TravexDeviceMac::OnKeyboardHostSwitch(std::uint32_t deviceId, std::uint32_t unitId, std::int32_t keyboardHostIndex,
                                           std::shared_ptr<bool> result) {
  if (!m_owner) return;
  const corvane::travex::DeviceInfo keyboard(deviceId, unitId, "", "");
  const bool switched = m_owner->switchKeyboardDeviceToHostKeyboardHostIndex(&keyboard, keyboardHostIndex);
  if (result) *result = switched;
}

bool TravexDeviceMac::SubscribeToKeyboardLink(const std::shared_ptr<corvane::travex::TravexKeyboardLink>& link) {
  return Subscriber<corvane::travex::ITravexKeyboardLink::HostSwitchEvents>::Subscribe(link);
}

void TravexDeviceMac::UnsubscribeFromKeyboardLink(const std::shared_ptr<corvane::travex::TravexKeyboardLink>& link) {
  Subscriber<corvane::travex::ITravexKeyboardLink::HostSwitchEvents>::Unsubscribe(link);
}

bool TravexDeviceMac::HasHidActivity() { return m_active && m_owner && m_owner->deviceHasHidActivity(); }

TravexDeviceConfiguration TravexDeviceMac::Configuration() {
  return m_owner ? m_owner->currentTravexDeviceConfiguration() : TravexDeviceConfiguration();
}

void TravexDeviceMac::SetConfiguration(const TravexDeviceConfiguration& configuration) {
  if (!m_owner) return;
  const TravexDeviceConfiguration copy = configuration;
  m_owner->onConfigurationChanged(&copy);
}

bool TravexDeviceMac::SwitchToHost(std::uint32_t hostIndex) {
  if (!m_owner) return false;
  const std::uint32_t current = CurrentPairedHostIndex();
  if (hostIndex != current) {
    corv::trace(kTag, 3, "TravexDeviceMac::SwitchToHost(%d) - switching away from current host (%d), setting m_active = false",
                static_cast<int>(hostIndex), static_cast<int>(current));
    m_active = false;
  }
  return m_owner->switchDeviceToHost(static_cast<int>(hostIndex));
}

void TravexDeviceMac::SetMousePointer(float x, float y) {
  if (m_owner) m_owner->setMousePointer(static_cast<double>(x), static_cast<double>(y));
}

std::uint32_t TravexDeviceMac::CurrentHostIndex() {
  return m_owner ? m_owner->currentHostIndex() : corvane::travex::NO_CURRENT_HOST;
}

std::uint32_t TravexDeviceMac::CurrentPairedHostIndex() {
  return m_owner ? m_owner->pairedHostIndex() : corvane::travex::NO_CURRENT_HOST;
}

std::string TravexDeviceMac::ReadCryptoIdentifier() { return m_owner ? m_owner->readCryptoIdentifier() : std::string(); }

void TravexDeviceMac::OnPointerMovement(int x, int y) {
  if (m_owner) m_owner->onPointerMovementY(x, y);
}

void TravexDeviceMac::HandleHostSwitchMagnetChange(int origin, int destination, bool enable) {
  if (m_owner) m_owner->onHostSwitchMagnetChangeDestinEnable(origin, destination, enable);
}

void TravexDeviceMac::OnConnected() {
  corv::trace(kTag, 3, "TravexDeviceMac::OnConnected() - setting m_active = true");
  m_active = true;
}

void TravexDeviceMac::OnDisconnected() {
  corv::trace(kTag, 3, "TravexDeviceMac::OnDisconnected() - setting m_active = false");
  m_active = false;
}

// Discovery events fill the cache when it is empty; host events compare with it as it is.
void TravexDeviceMac::OnAutoDiscoveryStarted(const corvane::travex::DeviceInfo& device) {
  if (!m_owner || !DeviceInfo().Equals(device)) return;
  const corvane::travex::DeviceInfo copy = device;
  m_owner->OnAutoDiscoveryStarted(&copy);
}

void TravexDeviceMac::OnAutoDiscoveryUpdate(const corvane::travex::DeviceInfo& device, int found, int total) {
  if (!m_owner || !DeviceInfo().Equals(device)) return;
  const corvane::travex::DeviceInfo copy = device;
  m_owner->OnAutoDiscoveryUpdateHowManyHostsTotalHosts(&copy, found, total);
}

void TravexDeviceMac::OnAutoDiscoveryStopped(const corvane::travex::DeviceInfo& device, bool timedOut, int found,
                                             int total) {
  if (!m_owner || !DeviceInfo().Equals(device)) return;
  const corvane::travex::DeviceInfo copy = device;
  m_owner->OnAutoDiscoveryStoppedTimedOutHowManyHostsTotalHosts(&copy, timedOut, found, total);
}

void TravexDeviceMac::OnHostConnected(const corvane::travex::DeviceInfo& device, const std::string& hostId,
                                      std::uint32_t hostIndex) {
  if (m_owner && IsThisDevice(device)) m_owner->onHostConnectedHostIndex(hostId, hostIndex);
}

void TravexDeviceMac::OnHostDisconnected(const corvane::travex::DeviceInfo& device, const std::string& hostId,
                                         std::uint32_t hostIndex) {
  if (m_owner && IsThisDevice(device)) m_owner->onHostDisconnectedHostIndex(hostId, hostIndex);
}

void TravexDeviceMac::OnHostAdded(const corvane::travex::DeviceInfo& device, const std::string& hostId,
                                  const std::string& hostName) {
  if (m_owner && IsThisDevice(device)) m_owner->onHostAddedIDHostName(hostId, hostName);
}
