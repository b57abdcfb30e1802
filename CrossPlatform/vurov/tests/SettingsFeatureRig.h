#pragma once
// What the tests of the wheel, pointer, keyboard and analytics feature classes share
// besides the feature rig: a device whose configuration step fails, and a feature object
// whose answers the test writes byte for byte (payloads of any length, which the HID
// reports of a device never carry).

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/tests/FeatureRig.h"
#include "CrossPlatform/vurov/tests/ModelDevice.h"

namespace vurov::testing {

// A configuration-change feature (0x0020) that fails every request with a hardware error:
// marking the device configured fails on it.
inline sim::VextorFeature refusingConfigChange() {
  sim::VextorFeature feature{0x0020, 0, 1, {}};
  for (uint8_t function : {0, 1}) {
    feature.functions[function] = [](const sim::FunctionCall&) -> sim::Answer { return sim::vextor::Error::HwError; };
  }
  return feature;
}

class SettingsFeatureRig : public FeatureRig {
 protected:
  // A served device with `features` whose configuration cookie cannot be read, so that
  // set_configured fails (the manager keeps ResetPolicy2 on).
  std::shared_ptr<Device> deviceRefusingConfiguration(std::vector<sim::VextorFeature> features) {
    manager->set(ConfigItem::ResetPolicy2, true);
    features.insert(features.begin(), refusingConfigChange());
    auto& m = model(firmwareActiveAt(0, 1), std::move(features), 1, false);
    served_model = &m;
    const std::string path = "sim:usb-" + std::to_string(++devicesServed);
    sim = &serve(m, path);
    EXPECT_TRUE(eventually([&] { return known(path) != nullptr; })) << "the bus never saw " << path;
    served = device(path);
    return served;
  }
};

// Feature T of `id` on a device object whose every answer to the feature is the next
// payload the test gave, exactly as long as given, behind the request's own header.
template <class T>
class ScriptedAnswers {
 public:
  explicit ScriptedAnswers(uint16_t id) {
    index_ = model_->addFeature(sim::VextorFeature{id, 0, 0, {}});
    model_->setRequestHook([this](std::span<const uint8_t> request) -> std::optional<Bytes> {
      if (request.size() < 4 || request[2] != index_) return std::nullopt;
      std::lock_guard lock(mutex_);
      Bytes params(request.begin() + 4, request.end());
      while (!params.empty() && params.back() == 0) params.pop_back();
      requests_.push_back(std::to_string(request[3] >> 4) + " " + hexText(params));
      Bytes answer{0x11, 0xFF, request[2], request[3]};
      if (!payloads_.empty()) {
        answer.insert(answer.end(), payloads_.front().begin(), payloads_.front().end());
        payloads_.pop_front();
      }
      return answer;
    });
    device_ = std::make_shared<ModelDevice>(model_, FeatureProtocol::Vxr20);
    feature = std::dynamic_pointer_cast<T>(Feature::create_feature(id, index_, device_, FeatureProtocol::Vxr20));
  }

  // The payload of the next answer.
  void answer(Bytes payload) {
    std::lock_guard lock(mutex_);
    payloads_.push_back(std::move(payload));
  }
  // Each request as "<function> <parameters in hex>", trailing zeros left out; then forgotten.
  std::vector<std::string> requests() {
    std::lock_guard lock(mutex_);
    return std::exchange(requests_, {});
  }

  std::shared_ptr<T> feature;

 private:
  std::shared_ptr<sim::VextorDevice> model_ = std::make_shared<sim::VextorDevice>();
  std::shared_ptr<ModelDevice> device_;
  uint8_t index_ = 0;
  std::mutex mutex_;
  std::deque<Bytes> payloads_;
  std::vector<std::string> requests_;
};

}  // namespace vurov::testing
