// Whether a device still holds this host's configuration, and what happens when it does
// not: the settings check (firmware check, then the configuration cookie of feature
// 0x0020 compared with the one this host wrote), the loss of the configuration, the
// wireless-status reports that ask for configuration again, and the reset to the
// out-of-box state (cookie 0) of a device that still holds our cookie.
//
// Every continuation runs bound weakly to the device: nothing runs once it is gone.

#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

constexpr const char* kTag = "Device";

using ConfigChangeFeature = std::shared_ptr<IFeature0020ConfigChange>;

}  // namespace

// ---- settings check ---------------------------------------------------------------------------

future<void> Device::settings_retained() {
  VUROV_TRACE(kTag, 2, "settings_retained will fwcheck");
  m_core->check.request();
  auto checked = send({}, Cached::No, {}, {}, 0, RequestOptions::None);
  checked.on(job_queue());
  return checked.then(
      [this](future<std::vector<Byte>> outcome) -> future<void> {
        try {
          outcome.get();
        } catch (const VurovExceptionNotConnected&) {
          VUROV_TRACE(kTag, 2, "settings_retained failing due to NotConnected");
          throw;
        } catch (const VurovException& error) {
          VUROV_TRACE(kTag, 2, "settings_retained: fw check failed, err=%d",
                      static_cast<int>(error.status().code()));
          invalidate_configuration();
          throw;
        } catch (const executor_error& error) {
          VUROV_TRACE(kTag, 2, "settings_retained: fw check failed, executor_err=%d",
                      static_cast<int>(error.code()));
          invalidate_configuration();
          throw;
        }
        future<ConfigChangeFeature> lookup =
            make_exceptional_future<ConfigChangeFeature>(VurovExceptionFeatureNotPresent());
        if (configured()) {
          try {
            lookup = feature_async<IFeature0020ConfigChange>(*this);
          } catch (...) {
            lookup = make_exceptional_future<ConfigChangeFeature>(std::current_exception());
          }
        }
        lookup.on(job_queue());
        return lookup.then(
            [this](future<ConfigChangeFeature> found) -> future<void> {
              ConfigChangeFeature feature;
              try {
                feature = found.get();
              } catch (const VurovExceptionNotConnected&) {
                VUROV_TRACE(kTag, 2, "settings_retained failing due to NotConnected");
                throw;
              } catch (...) {
                // any other failure counts as a missing feature
              }
              future<void> compared;
              try {
                compared = compare_configured_cookie(feature);
              } catch (...) {
                compared = make_exceptional_future<void>(std::current_exception());
              }
              compared.on(job_queue());
              return compared.then(
                  [this](future<void> result) {
                    result.get();
                    if (!configured()) throw VurovExceptionNotConfigured();
                    VUROV_TRACE(kTag, 2, "settings_retained exit, pid 0x%x, settings were retained", pid());
                  },
                  "return settings_retained result");
            },
            "get feature 0020 b");
      },
      "after fw version check, examine configuration");
}

future<void> Device::compare_configured_cookie(std::shared_ptr<IFeature0020ConfigChange> feature) {
  if (!configured()) {
    VUROV_TRACE(kTag, 2, "settings_retained: device not configured");
    return make_ready_future();
  }
  if (!feature) {
    VUROV_TRACE(kTag, 2, "settings_retained: losing configuration because no 0x0020 feature present");
    m_device_unowned_but_dirty = true;
    invalidate_configuration();
    return make_exceptional_future<void>(VurovExceptionFeatureNotPresent());
  }
  VUROV_TRACE(kTag, 2, "settings_retained is reading cookie");
  auto read = feature->GetCookie();
  read.on(job_queue());
  return read.then(
      [this](future<IFeature0020ConfigChange::GetCookieResponse> answered) {
        uint16_t cookie = 0;
        try {
          cookie = answered.get().cookie;
        } catch (const VurovExceptionNotConnected&) {
          VUROV_TRACE(kTag, 2, "settings_retained failing due to NotConnected");
          throw;
        } catch (const VurovException& error) {
          VUROV_TRACE(kTag, 2, "settings_retained: could not read cookie, err=%d",
                      static_cast<int>(error.status().code()));
          VUROV_TRACE(kTag, 2, "settings_retained: losing configuration because could not get cookie");
          m_device_unowned_but_dirty = true;
          invalidate_configuration();
          throw;
        } catch (const executor_error& error) {
          VUROV_TRACE(kTag, 2, "settings_retained: could not read cookie, executor_err=%d",
                      static_cast<int>(error.code()));
          VUROV_TRACE(kTag, 2, "settings_retained: losing configuration because could not get cookie");
          m_device_unowned_but_dirty = true;
          invalidate_configuration();
          throw;
        }
        VUROV_TRACE(kTag, 2, "settings_retained: read cookie %04x", cookie);
        const uint16_t ours = configured_cookie();
        if (ours != 0 && ours == cookie) {
          VUROV_TRACE(kTag, 2, "settings_retained: cookie matched");
          return;
        }
        VUROV_TRACE(kTag, 2, "settings_retained: losing configuration because cookie did not match");
        if (cookie != 0) m_last_read_cookie = cookie;
        invalidate_configuration();
        throw VurovExceptionCookieMismatch();
      },
      "settings_retained: compare cookie");
}

void Device::invalidate_configuration() {
  const ErrorStatus saved(errcode, errcode_str, errcode_sys);
  if (configured()) {
    VUROV_TRACE(kTag, 2, "-api- pid=0x%x producing onConfigChange", pid());
    Producer<IIDevice::ConfigChange>::produce([](IIDevice::ConfigChange* subscriber) { subscriber->onConfigChange(); },
                                              "Device::Report::onConfigChange");
  }
  std::vector<std::shared_ptr<Feature>> released;
  {
    std::lock_guard lock(m_configured_mutex);
    for (const auto& feature : m_configured_features) {
      VUROV_TRACE(kTag, 2, "invalidate_configuration telling feature 0x%04x about the lost configuration",
                  feature ? feature->id() : 0);
      if (feature) feature->clear_configured();
    }
    released.swap(m_configured_features);
  }
  while (!released.empty()) released.pop_back();
  saved.extract();
}

// ---- wireless status --------------------------------------------------------------------------

void Device::onWirelessStatusEvent(bool reconnect, bool config_needed, bool powerswitch) {
  VUROV_TRACE(kTag, 2, "enter, reconnect=%d, config_needed=%d, powerswitch=%d", reconnect ? 1 : 0,
              config_needed ? 1 : 0, powerswitch ? 1 : 0);
  if (reconnect) end_quarantine_at_reconnect();
  if (!config_needed) {
    VUROV_TRACE(kTag, 2, "exit, no config needed");
    return;
  }
  if (m_connection_state != kReportedConnected) {
    VUROV_TRACE(kTag, 2, "Not connected, so ignoring wireless status event");
    VUROV_TRACE(kTag, 2, "exit");
    return;
  }
  VUROV_TRACE(kTag, 2, "checking if settings were lost");
  if (!m_reset_policy2) {
    VUROV_TRACE(kTag, 2, "lost settings");
    reannounce_settings_lost();
    VUROV_TRACE(kTag, 2, "exit");
    return;
  }
  auto check = settings_retained();
  check.on(job_queue());
  check
      .then(
          [this](future<void> outcome) {
            try {
              outcome.get();
              return;
            } catch (const VurovExceptionNotConnected&) {
              return;
            } catch (...) {
            }
            VUROV_TRACE(kTag, 2, "lost settings");
            if (m_connection_state == kReportedConnected) {
              reannounce_settings_lost();
            } else {
              VUROV_TRACE(kTag, 2, "pid=0x%x not connected any more", pid());
            }
          },
          "use settings_retained result to produce onConnect(bool) events")
      .ignore();
  VUROV_TRACE(kTag, 2, "exit");
}

void Device::reannounce_settings_lost() {
  auto self = shared_from_this();
  VUROV_TRACE(kTag, 2, "-api- pid=0x%x producing onDisconnect/onConnect", pid());
  m_connection_state = kReportedDisconnected;
  produce_connect([](IIDevice::Connect* subscriber, std::shared_ptr<IDevice> device) { subscriber->onDisconnect(device); },
                  "Device::Connect::onDisconnect");
  m_connection_state = kReportedConnected;
  produce_connect([](IIDevice::Connect* subscriber, std::shared_ptr<IDevice> device) { subscriber->onConnect(device); },
                  "Device::Connect::onConnect");
  produce_connect(
      [](IIDevice::Connect* subscriber, std::shared_ptr<IDevice> device) { subscriber->onConnect(device, false); },
      "Device::Connect::onConnect");
  // This disconnection was no loss of the link: a quarantine goes on, and its subscribers
  // learn it again after the disconnection they were told.
  if (m_link->engine().quarantined()) {
    VUROV_TRACE(kTag, 2, "-api- pid=0x%x still quarantined, producing onUnresponsive", pid());
    produce_connect(
        [](IIDevice::Connect* subscriber, std::shared_ptr<IDevice> device) { subscriber->onUnresponsive(device); },
        "Device::Connect::onUnresponsive");
  }
}

// ---- reset to the out-of-box state --------------------------------------------------------------

void Device::reset_to_oob() {
  VUROV_TRACE(kTag, 2, "Resetting device %x to Out of Box state", pid());
  bool started = false;
  {
    std::lock_guard lock(m_connecting_mutex);
    started = m_connecting_started;
  }
  if (!started || !m_link->hwdev()->connected()) {
    VUROV_TRACE(kTag, 2, "Deactivation for device %x skipped due to !m_hwdev->connected()", pid());
    return;
  }
  future<ConfigChangeFeature> lookup;
  try {
    lookup = feature_async<IFeature0020ConfigChange>(*this);
  } catch (...) {
    return;
  }
  lookup.on(job_queue());
  lookup
      .then(
          [this](future<ConfigChangeFeature> found) {
            ConfigChangeFeature feature = found.get();
            VUROV_TRACE(kTag, 2, "Deactivation is checking 0x0020 feature to see if we still hold the configuration");
            auto read = feature->GetCookie();
            read.on(job_queue());
            return read.then(
                [this, feature](future<IFeature0020ConfigChange::GetCookieResponse> answered) -> future<void> {
                  const uint16_t cookie = answered.get().cookie;
                  VUROV_TRACE(kTag, 2, "Deactivation read cookie from device: 0x%04x", cookie);
                  if (cookie != configured_cookie()) {
                    VUROV_TRACE(kTag, 2, "Deactivation: skipping deactivation because cookie did not match");
                    if (cookie != 0) m_last_read_cookie = cookie;
                    return make_ready_future();
                  }
                  VUROV_TRACE(kTag, 2, "Deactivation is writing 0 cookie to 0x0020 feature to reset device");
                  auto written = feature->SetComplete(0);
                  written.on(immediate_executor());
                  auto marked = written.then(
                      [this](future<void> outcome) {
                        if (m_keyboard_diverted || m_mouse_diverted) {
                          VUROV_TRACE(kTag, 2, "Starting Universal Connect disconnect state");
                          m_link->engine().set_universal_connect_active(true);
                        }
                        outcome.get();
                      },
                      "");
                  marked.on(job_queue());
                  return marked.then(
                      [this](future<void> outcome) {
                        outcome.get();
                        invalidate_configuration();
                        VUROV_TRACE(kTag, 2, "Deactivation complete");
                      },
                      "deactivate: invaliate configuration");
                },
                "deactivate: reset device if it still holds our configuration");
          },
          "deactivate: read existing cookie")
      .ignore();
}

}  // namespace vurov
