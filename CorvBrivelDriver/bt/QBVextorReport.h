#pragma once
// A feature the in-driver engine knows or looks up, and a request report addressed to
// one.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace corvdrv {

enum class QBFeatureState : uint8_t { None = 0, LookupQueued = 1, LookupSent = 2, Known = 3 };

struct QBVextorFeature {
  uint16_t featureId = 0;
  uint8_t featureIndex = 255;
  QBFeatureState state = QBFeatureState::LookupQueued;

  static std::shared_ptr<QBVextorFeature> withId(uint16_t id) {
    auto f = std::make_shared<QBVextorFeature>();
    f->featureId = id;
    return f;
  }
};

class QBVextorReport {
 public:
  // Null when the feature is null, function or software id is above 15, parameters are
  // missing for a non-zero count, or the count is above 16. Up to 3 parameters give a
  // short report, more a long one.
  static std::unique_ptr<QBVextorReport> withFeature(std::shared_ptr<QBVextorFeature> feature, uint8_t function,
                                                     uint8_t softwareId, const uint8_t* parameters, size_t count);

  std::span<const uint8_t> reportBytes() const { return {bytes_.data(), size_}; }
  size_t reportSize() const { return size_; }
  uint8_t deviceIndex() const { return size_ > 1 ? bytes_[1] : 0; }
  uint8_t featureIndex() const { return size_ > 2 ? bytes_[2] : 255; }
  uint8_t functionId() const { return size_ > 3 ? bytes_[3] >> 4 : 255; }
  uint8_t softwareIndex() const { return size_ > 3 ? bytes_[3] & 0x0F : 255; }
  const std::shared_ptr<QBVextorFeature>& feature() const { return feature_; }
  // A lookup request holds the feature it looks up.
  const std::shared_ptr<QBVextorFeature>& context() const { return context_; }
  void setContext(std::shared_ptr<QBVextorFeature> context) { context_ = std::move(context); }

 private:
  std::shared_ptr<QBVextorFeature> feature_;
  std::shared_ptr<QBVextorFeature> context_;
  std::array<uint8_t, 20> bytes_{};
  size_t size_ = 0;
};

}  // namespace corvdrv
