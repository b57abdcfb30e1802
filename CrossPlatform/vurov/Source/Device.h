#pragma once
// The device object: one per hardware device, owned by a shared pointer and made only by
// CreateDevice. It carries the request engine on its hardware device and the features
// loaded so far, and offers the requests of its interface to its features and callers.
//
// Built so far: creation, the request forms, the software id, the feature table and the
// configured state of its features, and removal. Connection events, timers, root
// loading and the firmware check, wireless status, reset and settings retention belong
// here too and are still to come.

#include <memory>
#include <mutex>
#include <vector>

#include "CrossPlatform/vurov/Source/DeviceHardwareLink.h"
#include "CrossPlatform/vurov/Source/IDevice.h"

namespace vurov {

class Device : public IDevice, public std::enable_shared_from_this<Device> {
 public:
  static std::shared_ptr<Device> CreateDevice(std::shared_ptr<IDeviceManager> manager,
                                              std::shared_ptr<IHardwareDevice> hwdev, uint32_t swid);
  ~Device() override;

  void uninitDevice();
  bool isRemoved() const { return m_removed; }

  uint32_t pid() override { return m_link->pid(); }
  uint32_t swid() override { return m_link->engine().swid(); }
  FeatureProtocol feature_protocol() override { return m_link->engine().feature_protocol(); }
  bool set_configured(std::shared_ptr<Feature> feature) override;
  bool configured() override;
  future<std::vector<Byte>> send(const std::vector<Byte>& command, Cached cached,
                                 const std::vector<uint32_t>& echo_positions, MergeFunction merge, int priority,
                                 RequestOptions options) override;
  future<void> sendCommandNoReply(const std::vector<Byte>& command) override;
  bool sendSynchronousCommand(const std::vector<Byte>& command, std::vector<Byte>& response, Cached cached,
                              const std::vector<uint32_t>& echo_positions) override;

  void set_feature_at_index(Byte index, std::shared_ptr<Feature> feature) {
    m_link->set_feature_at_index(index, std::move(feature));
  }
  DeviceRequestEngine& engine() { return m_link->engine(); }

 private:
  explicit Device(std::shared_ptr<DeviceHardwareLink> link) : m_link(std::move(link)) {}

  std::shared_ptr<DeviceHardwareLink> m_link;
  std::atomic<bool> m_removed{false};
  std::mutex m_configured_mutex;
  std::vector<std::shared_ptr<Feature>> m_configured_features;
};

}  // namespace vurov
