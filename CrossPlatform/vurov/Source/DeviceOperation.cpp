// The device object's public operations beyond discovery: activity, the configuration
// handshake on feature 0x0020, shutdown, forget, and the generator of its cookies. Behind
// a Tavrin receiver the handshake first has the receiver set its software-present bit,
// and the shutdown has it cleared again. Every body runs as a named job on the device
// executor (the manager's job queue), which runs nothing once the device object is gone;
// the waiting forms must not run on that queue.

#include <random>

#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/Feature0020ConfigChange.h"
#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

constexpr const char* kTag = "Device";
constexpr int kCookieLow = 1;
constexpr int kCookieHigh = 0xFFFE;
constexpr uint16_t kResetCookie = 0;

}  // namespace

// ---- frame -----------------------------------------------------------------------------------

int Device::random(int lo, int hi) {
  std::lock_guard lock(m_random_mutex);
  if (m_random_override) return m_random_override(lo, hi);
  static thread_local std::mt19937 generator{std::random_device{}()};
  const auto span = static_cast<uint32_t>(hi - lo) + 1u;
  return lo + static_cast<int>(generator() % span);
}

unsigned Device::activity() { return get_and_catch(activity_async()); }

future<unsigned> Device::activity_async() {
  Device* device = this;
  return job_executor().run_impl(
      [device]() -> unsigned {
        const auto value = static_cast<unsigned>(device->m_link->hwdev()->activity());
        VUROV_TRACE(kTag, 2, "Device::activity_async pid=0x%x returning %u", device->pid(), value);
        return value;
      },
      "activity_async");
}

bool Device::configured() {
  if (!m_reset_policy2) return false;
  std::lock_guard lock(m_configured_mutex);
  return !m_configured_features.empty();
}

std::shared_ptr<IPairedHardwareDevice> Device::receiver_steps_device() const {
  if (m_bus_type != BusType::Tavrin) return nullptr;
  // Shares the ownership of the hardware device: it lives until the step has run.
  return std::dynamic_pointer_cast<IPairedHardwareDevice>(m_link->hwdev());
}

void Device::produce_config_change(const char* line) {
  VUROV_TRACE(kTag, 2, line, pid());
  Producer<IIDevice::ConfigChange>::produce([](IIDevice::ConfigChange* s) { s->onConfigChange(); },
                                            "Device::Report::onConfigChange");
}

// ---- configuration handshake -----------------------------------------------------------------

bool Device::set_configured(std::shared_ptr<Feature> feature) {
  get_and_catch(set_configured_async(std::move(feature)));
  return errcode == ErrorCode::Success;
}

future<void> Device::set_configured_async(std::shared_ptr<Feature> feature) {
  if (!m_reset_policy2) return make_ready_future();
  VUROV_TRACE(kTag, 2, "-api- Device::set_configured_async pid=0x%x feature=0x%04x", pid(), feature ? feature->id() : 0);
  Device* device = this;
  return job_executor().run_impl(
      [device, feature]() -> future<void> {
        if (device->m_shutdown_requested) return make_ready_future();
        DeviceExecutor jobs = device->job_executor();
        future<void> chain = make_ready_future();
        if (!device->configured()) {
          if (auto receiver_side = device->receiver_steps_device()) {
            // Marked before the step runs, whatever its outcome: the shutdown clears the bit.
            device->m_receiver_software_present = true;
            chain = chain.on(jobs).then(
                [device, receiver_side](future<void> previous) -> future<void> {
                  previous.get();
                  // A shutdown that came meanwhile stays final: the receiver is not marked again.
                  if (device->m_shutdown_requested) return make_ready_future();
                  return receiver_side->set_configured_async();
                },
                "set receiver SP bit");
          }
          chain = chain.on(jobs).then(
              [device](future<void> previous) -> future<void> {
                previous.get();
                return feature_async<IFeature0020ConfigChange>(*device)
                    .on(device->job_executor())
                    .then(
                        [device](future<std::shared_ptr<IFeature0020ConfigChange>> found) -> future<void> {
                          std::shared_ptr<IFeature0020ConfigChange> config;
                          future<IIFeature0020ConfigChange::GetCookieResponse> read;
                          try {
                            config = found.get();
                            read = config->GetCookie();
                          } catch (const std::runtime_error&) {
                            // No feature 0x0020 (or no answer to the lookup): configured without a cookie.
                            return make_ready_future();
                          }
                          return read.on(device->job_executor()).then(
                              [device, config](future<IIFeature0020ConfigChange::GetCookieResponse> answered) {
                                const uint16_t cookie = answered.get().cookie;
                                VUROV_TRACE(kTag, 2, "set_configured read existing cookie from device: 0x%04x", cookie);
                                future<void> steps = make_ready_future();
                                if (cookie != 0) {
                                  device->m_last_read_cookie = cookie;
                                  VUROV_TRACE(kTag, 2, "set_configured is writing 0 cookie to 0x0020 feature to reset device");
                                  steps = steps.on(device->job_executor()).then(
                                      [config](future<void> previous) {
                                        previous.get();
                                        return config->SetComplete(kResetCookie);
                                      },
                                      "reset device");
                                }
                                return steps.on(device->job_executor()).then(
                                    [device, config](future<void> previous) -> future<void> {
                                      previous.get();
                                      // A shutdown that came meanwhile stays final: no cookie of
                                      // ours is left in the device after the library stopped.
                                      if (device->m_shutdown_requested) return make_ready_future();
                                      const int drawn = device->random(kCookieLow, kCookieHigh);
                                      auto chosen = static_cast<uint16_t>(drawn);
                                      if (chosen >= device->m_last_read_cookie) chosen = static_cast<uint16_t>(chosen + 1);
                                      device->engine().set_config_cookie(chosen);
                                      VUROV_TRACE(kTag, 2, "set_configured picked a new cookie 0x%04x", chosen);
                                      VUROV_TRACE(kTag, 2, "set_configured is writing new cookie to 0x0020 feature");
                                      // Until the feature is recorded, a shutdown must clear this cookie.
                                      device->m_device_unowned_but_dirty = true;
                                      return config->SetComplete(chosen);
                                    },
                                    "choose and set new cookie");
                              },
                              "check if device is configured");
                        },
                        "read existing cookie");
              },
              "get feature 00020");
        }
        return chain.on(jobs).then(
            [device, feature](future<void> previous) {
              previous.get();
              if (device->m_shutdown_requested) return;
              {
                std::lock_guard lock(device->m_configured_mutex);
                device->m_configured_features.push_back(feature);
              }
              device->m_device_unowned_but_dirty = false;
              device->produce_config_change("-api- Device::set_configured_async pid=0x%x producing onConfigChange");
            },
            "report config change");
      },
      "set_configured_async");
}

// ---- shutdown --------------------------------------------------------------------------------

bool Device::shutdown() {
  get_and_catch(shutdown_async());
  return errcode == ErrorCode::Success;
}

future<void> Device::shutdown_async() {
  VUROV_TRACE(kTag, 2, "-api- pid=0x%x", pid());
  m_shutdown_requested.exchange(true);
  // Whatever still waits for the device (a request it has not answered, and its further
  // tries) ends now: the reset below, and the program's end, do not wait behind it.
  engine().cancel_outstanding();
  if (!m_reset_policy2) return make_ready_future();
  Device* device = this;
  return job_executor().run_impl(
      [device]() -> future<void> {
        VUROV_TRACE(kTag, 2, "Device::shutdown");
        DeviceExecutor jobs = device->job_executor();
        future<void> chain = make_ready_future();
        if (device->m_receiver_software_present) {
          if (auto receiver_side = device->receiver_steps_device()) {
            chain = chain.on(jobs).then(
                [receiver_side](future<void> previous) {
                  previous.get();
                  return receiver_side->shutdown_async();
                },
                "shut down receiver");
          }
        }
        // Nothing of ours in the device: the outcome is the receiver's.
        if (!device->configured() && !device->m_device_unowned_but_dirty) return chain;
        VUROV_TRACE(kTag, 2, "configured = %d, m_device_unowned_but_dirty = %d", device->configured() ? 1 : 0,
                    device->m_device_unowned_but_dirty ? 1 : 0);
        return chain.on(jobs)
            .then(
                [device](future<void> previous) {
                  previous.ignore();
                  return feature_async<IFeature0020ConfigChange>(*device)
                      .on(device->job_executor())
                      .then(
                          [](future<std::shared_ptr<IFeature0020ConfigChange>> found) {
                            VUROV_TRACE(kTag, 2, "set_configured is resetting device by clearing cookie in 0x0020 feature");
                            return found.get()->SetComplete(kResetCookie);
                          },
                          "reset device");
                },
                "get feature 0x0020")
            .on(jobs)
            .then(
                [device](future<void> previous) {
                  try {
                    previous.get();
                  } catch (...) {
                    // Whatever failed (receiver, lookup, write), the device is no longer ours.
                  }
                  std::vector<std::shared_ptr<Feature>> released;
                  {
                    std::lock_guard lock(device->m_configured_mutex);
                    released.swap(device->m_configured_features);
                  }
                  while (!released.empty()) released.pop_back();
                  device->m_device_unowned_but_dirty = false;
                },
                "clear configuration");
      },
      "shutdown_async");
}

// ---- forget ----------------------------------------------------------------------------------

bool Device::forget(const char* what) {
  VUROV_TRACE(kTag, 2, "Device::forget(%s) enter", what ? what : "all");
  get_and_catch(forget_async(what));
  return errcode == ErrorCode::Success;
}

future<void> Device::forget_async(const char* what) {
  VUROV_TRACE(kTag, 2, "-api- pid=0x%x", pid());
  // The job keeps its own copy: the caller's text may be gone before the job runs.
  const bool cache_only = what != nullptr && std::string(what) == "cache";
  Device* device = this;
  return job_executor().run_impl(
      [device, cache_only] {
        VUROV_TRACE(kTag, 2, "Device::forget_async start");
        DeviceDiscoveryCore& core = *device->m_core;
        if (cache_only) {
          core.cache.forget();
          VUROV_TRACE(kTag, 2, "Device::forget_async end, only forgot cache");
          return;
        }
        const bool was_configured = device->configured();
        device->m_feature_tables.forget();
        device->m_link->forget_features();
        device->m_feature_protocol.exchange(0);
        device->engine().clear_need_ping();
        if (was_configured)
          device->produce_config_change("-api- Device::forget_async pid=0x%x producing onConfigChange");
        std::vector<std::shared_ptr<Feature>> released;
        {
          std::lock_guard lock(device->m_configured_mutex);
          released.swap(device->m_configured_features);
        }
        while (!released.empty()) released.pop_back();
        core.cache.forget();
        {
          std::lock_guard lock(core.fwinfo.mutex());
          core.fwinfo.text_locked().clear();
          core.check.set_hints(0, 0, 0);
          VUROV_TRACE(kTag, 2, "after forget m_need_fwcheck is false");
          core.check.clear_request();
        }
        VUROV_TRACE(kTag, 2, "Device::forget_async end");
      },
      "forget_async");
}

}  // namespace vurov
