#pragma once
// The five legacy Bluetooth models: their default settings, the Vextor 2.0 features their
// device objects set up, their extra set-up steps, and LegacyMouseA's button actions. The
// factory picks the class by product id; any other product gets the generic device.

#include <memory>
#include <optional>

#include "Mac/Daemon/devices/legacy/YMLegacyHIDDevice.h"
#include "Platform/runloop/RunLoop.h"

std::unique_ptr<YMLegacyHIDDevice> createLegacyDevice(uint32_t productId, const LegacyContext& context);

// The default settings of a product, or nullopt for a product without a model.
std::optional<plist::Dictionary> legacyDefaultSettings(uint32_t productId);

class LegacyMouseA final : public YMLegacyHIDDevice {
 public:
  static constexpr std::chrono::milliseconds kRepeatInterval{100};

  explicit LegacyMouseA(const LegacyContext& context);
  ~LegacyMouseA() override;
  std::vector<uint16_t> vextorFeatures() const override { return {0x0005, 0x1000}; }
  void setupDevice(const plist::Dictionary& global, const plist::Dictionary& device) override;
  void handleMouseButtonEventIsPressed(uint32_t button, bool pressed) override;
  bool mouseWheelInverted() const { return mouseWheelInverted_; }
  bool repeating() const { return repeatTimer_ != nullptr; }

 private:
  void scrollHorizontalOnce(int step);

  bool mouseWheelInverted_ = false;
  runloop::SourceRef repeatTimer_;
};

class LegacyKeyboardA final : public YMLegacyHIDDevice {
 public:
  explicit LegacyKeyboardA(const LegacyContext& context);
  std::vector<uint16_t> vextorFeatures() const override { return {0x40A0, 0x0005}; }
  void setupDevice(const plist::Dictionary& global, const plist::Dictionary& device) override;
};

class LegacyKeyboardB final : public YMLegacyHIDDevice {
 public:
  explicit LegacyKeyboardB(const LegacyContext& context);
  std::vector<uint16_t> vextorFeatures() const override { return {0x0005, 0x1000, 0x1B00, 0x40A2, 0x1981}; }
};

class LegacyTrackpadA final : public YMLegacyHIDDevice {
 public:
  explicit LegacyTrackpadA(const LegacyContext& context);
  std::vector<uint16_t> vextorFeatures() const override { return {0x0005, 0x1000}; }
  void setupDevice(const plist::Dictionary& global, const plist::Dictionary& device) override;
};

class LegacyTouchMouseA final : public YMLegacyHIDDevice {
 public:
  explicit LegacyTouchMouseA(const LegacyContext& context);
  std::vector<uint16_t> vextorFeatures() const override { return {0x0005, 0x1000, 0x2001}; }
  void setupDevice(const plist::Dictionary& global, const plist::Dictionary& device) override;
  // The product's device package lacks its gestures video.
  static bool requiresDevicePackageUpdate(const LegacyContext& context, uint32_t productId);
};
