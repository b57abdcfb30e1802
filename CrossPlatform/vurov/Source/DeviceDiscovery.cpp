// Feature discovery of the device object: root loading, the firmware text and the
// wireless-status subscription after it, loading by id and by index, and the public
// lookups, count and enumeration over the feature tables.

#include <typeinfo>

#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/Feature0000PellarRoot.h"
#include "CrossPlatform/vurov/Source/Feature0000Root.h"
#include "CrossPlatform/vurov/Source/Feature0001FeatureSet.h"
#include "CrossPlatform/vurov/Source/Feature0001PellarFeatureSet.h"
#include "CrossPlatform/vurov/Source/Feature0003FirmwareInfo.h"
#include "CrossPlatform/vurov/Source/Feature0020ConfigChange.h"
#include "CrossPlatform/vurov/Source/Feature1D4BWirelessStatus.h"
#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"

namespace vurov {
namespace {

constexpr const char* kTag = "Device";
using FeaturePtr = std::shared_ptr<IFeature>;

uint32_t protocol_value(FeatureProtocol protocol) { return static_cast<uint32_t>(protocol); }
bool feature_based(uint32_t protocol) {
  return protocol == protocol_value(FeatureProtocol::Vxr20) || protocol == protocol_value(FeatureProtocol::Pellpp);
}

}  // namespace

// ---- the core shared with the write thread ---------------------------------------------------

DeviceDiscoveryCore::DeviceDiscoveryCore(uint32_t pid, std::string path, bool generic_cache,
                                         DeviceRequestEngine& engine, executor job_queue, std::weak_ptr<Device> device,
                                         FeatureCache::StartWriteTimer start_write_timer)
    : cache(pid, std::move(path), generic_cache, fwinfo, std::move(start_write_timer)),
      check(*this, fwinfo),
      m_pid(pid),
      m_engine(engine),
      m_job_queue(std::move(job_queue)),
      m_device(std::move(device)) {}

void DeviceDiscoveryCore::firmware_changed() {
  // No strong reference to the device on the write thread: the jobs run only while it lives.
  DeviceExecutor jobs(m_job_queue, m_device);
  std::weak_ptr<Device> weak = m_device;
  jobs.run_impl([weak]() -> future<void> { return weak.lock()->forget_async(nullptr); }, "forget cached device info")
      .on(jobs)
      .then(
          [weak](future<void> forgot) {
            forgot.get();
            weak.lock()->report_firmware_changed();
          },
          "report FW changed")
      .ignore();
}

void Device::init_discovery() {
  auto& link = *m_link;
  const bool generic = link.config_get(ConfigItem::GenericCache);
  VUROV_TRACE(kTag, 2, "ConfigItem GenericCache for pid 0x%x initialized to %d", pid(), generic ? 1 : 0);
  m_reset_policy2 = link.config_get(ConfigItem::ResetPolicy2);
  VUROV_TRACE(kTag, 2, "ConfigItem ResetPolicy2 for pid 0x%x initialized to %d", pid(), m_reset_policy2 ? 1 : 0);
  // A stored answer starts the cache-write timer (on the write thread, which holds the device).
  std::weak_ptr<Device> weak = weak_from_this();
  m_core = std::make_shared<DeviceDiscoveryCore>(
      pid(), link.path(), generic, link.engine(), internal_job_queue(), weak, [weak](uint32_t milliseconds) {
        if (auto device = weak.lock()) device->start_timer(kCacheWriteTimer, static_cast<int32_t>(milliseconds), true);
      });
  link.engine().set_response_cache(std::shared_ptr<FeatureCache>(m_core, &m_core->cache));
  link.set_firmware_check([core = m_core] { return core->check.wt_do_fwcheck(); });
}

DeviceExecutor Device::job_executor() { return DeviceExecutor(internal_job_queue(), shared_from_this()); }
DeviceExecutor Device::inline_executor() { return DeviceExecutor(immediate(), shared_from_this()); }

void Device::report_firmware_changed() {
  VUROV_TRACE(kTag, 2, "-api- Device::wt_do_fwcheck pid=0x%x producing onFirmwareChanged", pid());
  std::shared_ptr<IDevice> self = shared_from_this();
  Producer<IIDevice::Connect>::produce([self](IIDevice::Connect* s) { s->onFirmwareChanged(self); },
                                       "Device::Connect::onFirmwareChanged");
}

// ---- root loading ----------------------------------------------------------------------------

future<void> Device::load_feature_root() {
  const uint32_t protocol = m_feature_protocol;
  if (protocol == protocol_value(FeatureProtocol::Vxr10)) {
    VUROV_TRACE(kTag, 2, "Device::load_feature_root - using previous false result (NotVxr20)");
    throw VurovExceptionNotVxr20();
  }
  if (feature_based(protocol)) {
    if (!m_fwinfo_retry) {
      VUROV_TRACE(kTag, 2, "Device::load_feature_root - using previous true result (feature already loaded)");
      return make_ready_future();
    }
    m_fwinfo_retry = false;
    return load_fwinfo_then_1D4B();
  }
  VUROV_TRACE(kTag, 2, "Device::load_feature_root enter");
  std::shared_ptr<Device> self = shared_from_this();
  std::shared_ptr<Feature> root =
      Feature::create_feature(0x0000, 0, self, m_link->hwdev()->feature_protocol());
  auto typed = std::dynamic_pointer_cast<IFeature0000Root>(root);
  if (!typed) {
    VUROV_TRACE(kTag, 0, "Device::load_feature_root exit (false, cannot cast root feature)");
    throw VurovExceptionFailure("load_feature_root cannot cast root feature");
  }
  Device* device = this;
  return typed->TargetSw().on(job_executor()).then(
      [device, root](future<IFeature0000Root::TargetSwResponse> answered) -> future<void> {
        VUROV_TRACE(kTag, 2, "Device::load_feature_root processing TargetSw results");
        const uint32_t now = device->m_feature_protocol;
        if (now == protocol_value(FeatureProtocol::Vxr10)) {
          answered.ignore();
          throw VurovExceptionNotVxr20();
        }
        if (feature_based(now)) {
          answered.ignore();
          device->engine().set_need_ping();
          return device->load_fwinfo_then_1D4B();
        }
        try {
          answered.get();
        } catch (const VurovExceptionVxr10InvalidSubid&) {
          device->m_feature_protocol.exchange(protocol_value(FeatureProtocol::Vxr10));
          device->engine().set_feature_protocol(FeatureProtocol::Vxr10);
          VUROV_TRACE(kTag, 2, "Device::load_feature_root exit (false, not Vxr 2.0 device)");
          throw VurovExceptionNotVxr20();
        }
        const FeatureProtocol settled = device->m_link->hwdev()->feature_protocol();
        device->m_feature_protocol.exchange(protocol_value(settled));
        device->engine().set_feature_protocol(settled);
        VUROV_TRACE(kTag, 2, "Device::load_feature_root set feature protocol to %s", feature_protocol_name(settled));
        device->set_feature_at_index(0, 0x0000, root);
        VUROV_TRACE(kTag, 2, "Device::load_feature_root success, will ping");
        device->engine().set_need_ping();
        return device->load_fwinfo_then_1D4B();
      },
      "process TargetSw results (Vxr1 vs Vxr2), then load fwinfo");
}

// ---- firmware text and wireless status -------------------------------------------------------

future<void> Device::load_fwinfo_then_1D4B() {
  Device* device = this;
  return load_fwinfo().on(job_executor()).then(
      [device](future<void> loaded) -> future<void> {
        loaded.ignore();
        if (device->m_link->bus_type() != BusType::Tavrin) return make_ready_future();
        try {
          return feature_async<IFeature1D4BWirelessStatus>(*device)
              .on(device->job_executor())
              .then(
                  [device](future<std::shared_ptr<IFeature1D4BWirelessStatus>> found) {
                    try {
                      auto status = found.get();
                      std::shared_ptr<Producer<IIFeature1D4BWirelessStatus::Report>> producer = status;
                      device->Subscriber<IIFeature1D4BWirelessStatus::Report>::subscribe(
                          producer, safe_executor(device->job_executor()));
                      VUROV_TRACE(kTag, 2, "Device::load_feature_root subscribing to 1d4b");
                    } catch (const VurovExceptionFeatureNotPresent&) {
                    } catch (const VurovException& error) {
                      device->m_fwinfo_retry = true;
                      error.extract();
                      VUROV_TRACE(kTag, 2, "Device::load_fwinfo_then_1D4B 1d4b bailing due to error %s, succeeding",
                                  errstring().c_str());
                    } catch (...) {
                      device->m_fwinfo_retry = true;
                      VUROV_TRACE(kTag, 2, "Device::load_fwinfo_then_1D4B 1d4b bailing due to error, succeeding");
                    }
                  },
                  "subscribe to 1d4b");
        } catch (const VurovException& error) {
          device->m_fwinfo_retry = true;
          error.extract();
          VUROV_TRACE(kTag, 2, "Device::load_fwinfo_then_1D4B fwinfo bailing due to error %s, succeeding",
                      errstring().c_str());
          return make_ready_future();
        }
      },
      "get 1d4b feature");
}

future<void> Device::load_fwinfo() {
  VUROV_TRACE(kTag, 2, "getting feature 0003");
  Device* device = this;
  return feature_async<IFeature0003FirmwareInfo>(*this).on(job_executor()).then(
      [device](future<std::shared_ptr<IFeature0003FirmwareInfo>> found) -> future<void> {
        std::shared_ptr<IFeature0003FirmwareInfo> feature;
        try {
          feature = found.get();
          VUROV_TRACE(kTag, 2, "got feature 0003");
        } catch (const VurovException& error) {
          error.extract();
          VUROV_TRACE(kTag, 2, "Device::load_fwinfo could not get IFeature0003FirmwareInfo, err=%s",
                      errstring().c_str());
        } catch (const executor_error& error) {
          VurovException::extract(error);
          VUROV_TRACE(kTag, 2, "Device::load_fwinfo could not get IFeature0003FirmwareInfo");
        }
        DeviceDiscoveryCore& core = *device->m_core;
        bool no_text_yet;
        {
          std::lock_guard lock(core.fwinfo.mutex());
          no_text_yet = core.fwinfo.text_locked().empty();
          VUROV_TRACE(kTag, 2, "Device::load_fwinfo fwinfo is %s", core.fwinfo.text_locked().c_str());
        }
        if (feature) {
          VUROV_TRACE(kTag, 2, "getting fw info string");
          return feature->GetFwInfoString().on(device->job_executor()).then(
              [device, no_text_yet](future<IFeature0003FirmwareInfo::GetFwInfoStringResponse> read) -> future<void> {
                VUROV_TRACE(kTag, 2, "getting fw info string finished");
                DeviceDiscoveryCore& core = *device->m_core;
                IFeature0003FirmwareInfo::GetFwInfoStringResponse response;
                try {
                  response = read.get();
                } catch (const VurovException& error) {
                  VUROV_TRACE(kTag, 2, "getting fw info string finished, exception");
                  if (no_text_yet) {
                    error.extract();
                    VUROV_TRACE(kTag, 2,
                                "load_fwinfo failing (no fwinfo and could not read fwinfo_from_cached_0003, err %s)",
                                errstring().c_str());
                    throw;
                  }
                  VUROV_TRACE(kTag, 2, "Device::load_fwinfo has fwinfo, will fwcheck");
                  core.check.request();
                  return make_ready_future();
                } catch (const executor_error&) {
                  VUROV_TRACE(kTag, 2, "getting fw info string finished, exception");
                  if (no_text_yet) {
                    VUROV_TRACE(kTag, 2, "load_fwinfo failing (no fwinfo and could not read fwinfo_from_cached_0003)");
                    throw;
                  }
                  VUROV_TRACE(kTag, 2, "Device::load_fwinfo has fwinfo, will fwcheck");
                  core.check.request();
                  return make_ready_future();
                }
                VUROV_TRACE(kTag, 2,
                            "Device::load_fwinfo read fwinfo_from_cached_0003, GetFwInfoString string is %s",
                            response.fwInfo.c_str());
                std::unique_lock lock(core.fwinfo.mutex());
                core.check.set_hints(response.featureIndex, response.featureVersion, response.entity);
                if (no_text_yet) {
                  core.fwinfo.text_locked() = response.fwInfo;
                  return make_ready_future();
                }
                VUROV_TRACE(kTag, 2, "Device::load_fwinfo has fwinfo, will fwcheck");
                core.check.request();
                if (!device->m_link->hwdev()->connected()) return make_ready_future();
                VUROV_TRACE(kTag, 2, "Device::load_fwinfo device connected so flushing fwcheck");
                auto flushed = device->send({}, Cached::No, {}, {}, 0, RequestOptions::None);
                lock.unlock();
                return flushed.on(immediate()).then([](future<std::vector<Byte>> done) { done.get(); },
                                                    "ignore fwcheck flush data");
              },
              "process fwinfo");
        }
        if (no_text_yet) {
          VUROV_TRACE(kTag, 2, "load_fwinfo failing (no fwinfo and no feature0003, err %s)", errstring().c_str());
          std::rethrow_exception(VurovExceptionFactory::create(ErrorStatus(errcode, errcode_str, errcode_sys)));
        }
        VUROV_TRACE(kTag, 2, "Device::load_fwinfo has fwinfo, will fwcheck");
        core.check.request();
        return make_ready_future();
      },
      "");
}

// ---- loading by id and by index --------------------------------------------------------------

std::shared_ptr<Feature> Device::set_feature_at_index(uint32_t index, uint32_t id, std::shared_ptr<Feature> feature) {
  std::shared_ptr<Feature> stored = m_feature_tables.set_feature_at_index(index, id, feature);
  // Reports of the device reach the object stored at their index.
  if (stored == feature && index <= 0xFF) m_link->set_feature_at_index(static_cast<Byte>(index), stored);
  return stored;
}

future<FeaturePtr> Device::load_feature(int feature_id, Cached cached) {
  VUROV_TRACE(kTag, 2, "Device::load_feature(0x%04x)", feature_id);
  Device* device = this;
  const uint32_t id = static_cast<uint32_t>(feature_id);
  return load_feature_root().on(job_executor()).then(
      [device, id, cached](future<void> rooted) -> future<FeaturePtr> {
        if (auto present = device->m_feature_tables.by_id(id); present && *present) {
          rooted.ignore();
          return make_ready_future<FeaturePtr>((*present)->as_ifeature());
        }
        rooted.get();
        if (!feature_based(device->m_feature_protocol)) {
          VUROV_TRACE(kTag, 2,
                      "Device::load_feature(0x%04x) cannot get root feature after loading it, probably because FW "
                      "changed",
                      id);
          throw VurovExceptionFwVersionChanged();
        }
        std::shared_ptr<Feature> root = device->m_feature_tables.by_index(0);
        if (!root) {
          VUROV_TRACE(kTag, 0, "Device::load_feature(0x%04x) root feature missing when has_feature_protocol() == true",
                      id);
          throw VurovExceptionFailure("load_feature root feature missing");
        }
        if (id == 0) return make_ready_future<FeaturePtr>(root->as_ifeature());
        auto typed = std::dynamic_pointer_cast<IFeature0000Root>(root);
        if (!typed) {
          VUROV_TRACE(kTag, 0, "Device::load_feature(0x%04x) cannot cast root feature after loading it", id);
          throw VurovExceptionFailure("load_feature cannot cast root feature");
        }
        return typed->GetFeature(id, cached).on(device->job_executor()).then(
            [device, id](future<IFeature0000Root::GetFeatureResponse> answered) -> FeaturePtr {
              const IFeature0000Root::GetFeatureResponse response = answered.get();
              if (response.index == 0) {
                device->m_feature_tables.mark_absent(id);
                VUROV_TRACE(kTag, 2, "Device::load_feature(0x%04x) failing with FeatureNotPresent because device says so",
                            id);
                throw VurovExceptionFeatureNotPresent();
              }
              VUROV_TRACE(kTag, 2, "Device::load_feature(0x%04x) creating feature with index %d", id,
                          static_cast<int>(response.index));
              std::shared_ptr<Feature> made =
                  Feature::create_feature(static_cast<int>(id), static_cast<Byte>(response.index),
                                          device->shared_from_this(), device->feature_protocol());
              made->set_table_entry(response.obsolete, response.hidden, response.engineering, response.version);
              return device->set_feature_at_index(response.index, id, made)->as_ifeature();
            },
            "use index of feature-by-id to create feature");
      },
      "use feature 0 to get index of feature by id");
}

future<FeaturePtr> Device::load_feature_at_index(uint32_t index) {
  VUROV_TRACE(kTag, 2, "Device::load_feature_at_index(%d)", static_cast<int>(index));
  Device* device = this;
  DeviceExecutor jobs = job_executor();
  return feature_count_async().on(jobs).then(
      [device, index](future<unsigned> counted) -> future<FeaturePtr> {
        counted.get();
        const uint32_t count = device->m_feature_tables.feature_count();
        if (count <= index) {
          VUROV_TRACE(kTag, 2, "Device::load_feature_at_index(%d) failing with FeatureNotPresent because it exceeds count %d",
                      static_cast<int>(index), static_cast<int>(count));
          throw VurovExceptionFeatureNotPresent();
        }
        if (auto stored = device->m_feature_tables.by_index(index)) return make_ready_future<FeaturePtr>(stored->as_ifeature());
        std::shared_ptr<IFeature0001FeatureSet> set;
        if (auto entry = device->m_feature_tables.by_id(0x0001); entry && *entry)
          set = std::dynamic_pointer_cast<IFeature0001FeatureSet>(*entry);
        if (!set) {
          VUROV_TRACE(kTag, 0, "cannot cast existing featureSet feature");
          throw VurovExceptionFailure("load_feature_at_index cannot cast existing featureSet feature");
        }
        return set->GetFeatureId(index).on(device->job_executor()).then(
            [device, index](future<IFeature0001FeatureSet::GetFeatureIdResponse> answered) -> FeaturePtr {
              if (auto stored = device->m_feature_tables.by_index(index)) {
                answered.ignore();
                return stored->as_ifeature();
              }
              const IFeature0001FeatureSet::GetFeatureIdResponse response = answered.get();
              std::shared_ptr<Feature> made =
                  Feature::create_feature(static_cast<int>(response.featureID), static_cast<Byte>(index),
                                          device->shared_from_this(), device->feature_protocol());
              made->set_table_entry(response.obsolete, response.swHidden, response.engineeringHidden,
                                    response.version);
              std::shared_ptr<Feature> stored = device->set_feature_at_index(index, response.featureID, made);
              VUROV_TRACE(kTag, 2, "Device::load_feature_at_index success (%d features)",
                          static_cast<int>(device->m_feature_tables.feature_count()));
              return stored->as_ifeature();
            },
            "after getting desired feature, save it");
      },
      "after verifying feature count, see if desired feature is in range and get it");
}

// ---- public lookups --------------------------------------------------------------------------

future<FeaturePtr> Device::feature_by_id_async(unsigned feature_id) {
  VUROV_TRACE(kTag, 2, "pid=0x%x feature_id=0x%04x", pid(), feature_id);
  Device* device = this;
  return job_executor().run_impl(
      [device, feature_id]() -> future<FeaturePtr> {
        const uint32_t pid = device->pid();
        auto entry = device->m_feature_tables.by_id(feature_id);
        if (entry && *entry) {
          VUROV_TRACE(kTag, 2, "-api- Device::feature_by_id_async pid=0x%x feature_id=0x%04x found at index 0x%02X", pid,
                      feature_id, (*entry)->feature_index());
          return make_ready_future<FeaturePtr>((*entry)->as_ifeature());
        }
        if (entry) {
          VUROV_TRACE(kTag, 2,
                      "-api- Device::feature_by_id_async pid=0x%x feature_id=0x%04x failing with FeatureNotPresent "
                      "because feature confirmed not preset",
                      pid, feature_id);
          return make_exceptional_future<FeaturePtr>(VurovExceptionFeatureNotPresent());
        }
        if (device->m_feature_tables.all_features_loaded()) {
          VUROV_TRACE(kTag, 2,
                      "-api- Device::feature_by_id_async pid=0x%x feature_id=0x%04x failing with FeatureNotPresent "
                      "because all features loaded",
                      pid, feature_id);
          return make_exceptional_future<FeaturePtr>(VurovExceptionFeatureNotPresent());
        }
        return device->load_feature(static_cast<int>(feature_id), Cached::Yes)
            .on(immediate())
            .then(
                [pid, feature_id](future<FeaturePtr> loaded) {
                  FeaturePtr feature = loaded.get();
                  VUROV_TRACE(kTag, 2,
                              "-api- Device::feature_by_id_async pid=0x%x feature_id=0x%04x loaded at index 0x%02X",
                              pid, feature_id, feature->feature_index());
                  return feature;
                },
                "");
      },
      "feature_by_id_async");
}

future<FeaturePtr> Device::feature_by_type_async(std::type_index type) {
  VUROV_TRACE(kTag, 2, "pid=0x%x feature_type=%s", pid(), type.name());
  Device* device = this;
  return job_executor().run_impl(
      [device, type]() -> future<FeaturePtr> {
        return device->load_feature_root().on(device->job_executor()).then(
            [device, type](future<void> rooted) -> future<FeaturePtr> {
              rooted.get();
              const FeatureProtocol protocol = device->feature_protocol();
              const int id = Feature::id_from_type(protocol, type);
              VUROV_TRACE(kTag, 2, "feature_by_type_async pid=0x%x protocol %s, feature_type %s has id 0x%04x",
                          device->pid(), feature_protocol_name(protocol), type.name(), id);
              return device->feature_by_id_async(static_cast<unsigned>(id));
            },
            "");
      },
      "feature_by_id_async");
}

future<FeaturePtr> Device::feature_by_index_async(unsigned feature_index) {
  VUROV_TRACE(kTag, 2, "Device::feature_by_index_async(%d)", static_cast<int>(feature_index));
  if (auto stored = m_feature_tables.by_index(feature_index)) return make_ready_future<FeaturePtr>(stored->as_ifeature());
  if (m_feature_tables.all_features_loaded()) {
    VUROV_TRACE(kTag, 2, "Device::feature_by_index_async(%d) failing with FeatureNotPresent because all features loaded",
                static_cast<int>(feature_index));
    return make_exceptional_future<FeaturePtr>(VurovExceptionFeatureNotPresent());
  }
  return load_feature_at_index(feature_index);
}

std::shared_ptr<IFeature> Device::feature_by_id(unsigned feature_id) { return get_and_catch(feature_by_id_async(feature_id)); }
std::shared_ptr<IFeature> Device::feature_by_index(unsigned feature_index) {
  return get_and_catch(feature_by_index_async(feature_index));
}

// ---- count and enumeration -------------------------------------------------------------------

future<unsigned> Device::feature_count_async() {
  VUROV_TRACE(kTag, 2, "Device::feature_count_async()");
  Device* device = this;
  DeviceExecutor jobs = job_executor();
  return feature_async<IFeature0001FeatureSet>(*this).on(jobs).then(
      [device](future<std::shared_ptr<IFeature0001FeatureSet>> found) -> future<unsigned> {
        auto set = found.get();
        return set->GetCount().on(device->job_executor()).then(
            [device](future<IFeature0001FeatureSet::GetCountResponse> answered) -> unsigned {
              const uint32_t count = answered.get().count + 1;
              device->m_feature_tables.set_feature_count(count);
              const unsigned stored = device->m_feature_tables.feature_count();
              VUROV_TRACE(kTag, 2, "-api- feature_count_async pid=0x%x returning %u", device->pid(), stored);
              return stored;
            },
            "after getting feature count response, save it");
      },
      "after getting IFeature0001FeatureSet, use it to get feature count");
}

unsigned Device::feature_count() { return get_and_catch(feature_count_async()); }

std::vector<FeaturePtr> Device::features_found() {
  std::vector<FeaturePtr> list;
  for (const auto& feature : m_feature_tables.found())
    if (feature) list.push_back(feature->as_ifeature());
  if (list.empty()) clear_last_error();
  VUROV_TRACE(kTag, 2, "-api- returning %u features:", static_cast<unsigned>(list.size()));
  for (const auto& feature : list)
    VUROV_TRACE(kTag, 2, "-api- feature 0x%04x at index 0x%02x", feature->id(), feature->feature_index());
  return list;
}

future<std::vector<FeaturePtr>> Device::features_async() {
  VUROV_TRACE(kTag, 2, "enter");
  Device* device = this;
  return job_executor().run_impl(
      [device]() -> future<std::vector<FeaturePtr>> {
        VUROV_TRACE(kTag, 2, "Device::features_async on job_queue");
        if (device->m_feature_tables.all_features_loaded()) {
          auto list = device->features_found();
          VUROV_TRACE(kTag, 2, "Device::features_async exit, success");
          return make_ready_future(std::move(list));
        }
        return device->feature_count_async().on(device->job_executor()).then(
            [device](future<unsigned> counted) -> future<std::vector<FeaturePtr>> {
              const unsigned n = counted.get();
              DeviceExecutor jobs = device->job_executor();
              future<void> chain = make_ready_future();
              for (unsigned i = 2; i < n; ++i) {
                chain = chain.on(jobs).then(
                    [device, i](future<void> previous) -> future<void> {
                      previous.get();
                      return device->feature_by_index_async(i).on(immediate()).then(
                          [](future<FeaturePtr> loaded) { loaded.get(); }, "ignore feature pointer");
                    },
                    "get next feature");
              }
              return chain.on(jobs).then(
                  [device](future<void> previous) {
                    previous.get();
                    auto list = device->features_found();
                    VUROV_TRACE(kTag, 2, "Device::features_async exit, success");
                    return list;
                  },
                  "return found features");
            },
            "build feature request chain");
      },
      "features_async");
}

std::vector<FeaturePtr> Device::features() { return get_and_catch(features_async()); }

}  // namespace vurov
