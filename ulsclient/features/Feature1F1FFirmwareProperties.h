#pragma once
// Firmware properties (0x1F1F): named numeric settings kept by the device's firmware, each
// a 32-bit integer or a single-precision float with read-only and persistence flags and,
// where the firmware gives one, a range. Values are little-endian on the wire, unlike the
// other features' fields. Every request goes to the device (never the feature cache).
//
//   function 0  GetCount               -> count
//   function 1  GetInfo(index)         -> index, descriptor, flags, current, [minimum, maximum]
//   function 2  GetName(index)         -> index, 15 name bytes
//   function 3  GetValue(index, 0xFF)  -> index, -, value
//   function 4  SetValue(index, 4, value, 0xFF, 9 zero bytes) -> index, -, value now held
//   function 5  Subscribe(index, 0xFF) -> index
//   function 6  Unsubscribe(index, 0xFF) -> index
//   event 0     records of index, size, value; ended by 0xFF in the index place
//
// Descriptor: bit 7 can persist, bits 4-6 the type (0 int32, 1 float), bits 0-3 the value
// size in bytes. Flags: bit 0 has range, bit 1 read-only.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IFeature1F1FFirmwareProperties;

class IFeature1F1FFirmwareProperty {
 public:
  class Notification {
   public:
    virtual ~Notification() = default;
    virtual void onPropertyChanged() {}
  };

  virtual ~IFeature1F1FFirmwareProperty() = default;
  virtual void sendNotification() = 0;
  virtual uint32_t index() const = 0;
  virtual std::string name() const = 0;
  virtual bool isReadOnly() const = 0;
  virtual bool canPersist() const = 0;
  virtual uint32_t dataSizeInBytes() const = 0;
  virtual bool subscribed() const = 0;
  virtual bool subscribe() = 0;
  virtual bool unsubscribe() = 0;
  virtual bool isInt32() const = 0;
  virtual int32_t valueInt32() const = 0;
  virtual int32_t minValueInt32() const = 0;
  virtual int32_t maxValueInt32() const = 0;
  virtual bool setValueInt32(int32_t value) = 0;
  virtual bool isFloat() const = 0;
  virtual float valueFloat() const = 0;
  virtual float minValueFloat() const = 0;
  virtual float maxValueFloat() const = 0;
  virtual bool setValueFloat(float value) = 0;
  virtual void setName(const std::string& name) = 0;
  virtual void setInfo(bool readOnly, bool canPersist, bool hasRange, Byte descriptor) = 0;
  virtual void getCurrMinMaxFromBuffer(const std::vector<Byte>& bytes) = 0;
  virtual void getCurrFromBuffer(const std::vector<Byte>& bytes, size_t position) = 0;
  virtual void setCurrToBuffer(std::vector<Byte>& bytes, size_t position) const = 0;
};

class IFeature1F1FFirmwareProperties {
 public:
  class Report {
   public:
    virtual ~Report() = default;
  };

  virtual ~IFeature1F1FFirmwareProperties() = default;
  virtual bool GetCount(unsigned* count) = 0;
  virtual bool GetInfo(IFeature1F1FFirmwareProperty* property) = 0;
  virtual bool GetName(IFeature1F1FFirmwareProperty* property) = 0;
  virtual bool GetValue(IFeature1F1FFirmwareProperty* property) = 0;
  virtual bool SetValue(IFeature1F1FFirmwareProperty* property) = 0;
  virtual bool Subscribe(IFeature1F1FFirmwareProperty* property) = 0;
  virtual bool Unsubscribe(IFeature1F1FFirmwareProperty* property) = 0;
  virtual bool GetAll() = 0;
  virtual size_t GetPropertyCount() const = 0;
  virtual std::shared_ptr<IFeature1F1FFirmwareProperty> GetPropertyAt(unsigned index) const = 0;
};

class Feature1F1FFirmwareProperty : public IFeature1F1FFirmwareProperty,
                                    public Producer<IFeature1F1FFirmwareProperty::Notification> {
 public:
  Feature1F1FFirmwareProperty(IFeature1F1FFirmwareProperties* owner, uint32_t index) : owner_(owner), index_(index) {}

  void sendNotification() override;
  uint32_t index() const override { return index_; }
  std::string name() const override { return name_; }
  bool isReadOnly() const override { return readOnly_; }
  bool canPersist() const override { return canPersist_; }
  uint32_t dataSizeInBytes() const override { return m_dataSizeInBytes; }
  bool subscribed() const override { return subscribed_; }
  bool subscribe() override { return owner_->Subscribe(this); }
  bool unsubscribe() override { return owner_->Unsubscribe(this); }
  bool isInt32() const override { return isInt32_; }
  int32_t valueInt32() const override { return currInt32_.load(); }
  int32_t minValueInt32() const override { return minInt32_; }
  int32_t maxValueInt32() const override { return maxInt32_; }
  bool setValueInt32(int32_t value) override;
  bool isFloat() const override { return isFloat_; }
  float valueFloat() const override { return currFloat_.load(); }
  float minValueFloat() const override { return minFloat_; }
  float maxValueFloat() const override { return maxFloat_; }
  bool setValueFloat(float value) override;
  void setName(const std::string& name) override { name_ = name; }
  void setInfo(bool readOnly, bool canPersist, bool hasRange, Byte descriptor) override;
  void getCurrMinMaxFromBuffer(const std::vector<Byte>& bytes) override;
  void getCurrFromBuffer(const std::vector<Byte>& bytes, size_t position) override;
  void setCurrToBuffer(std::vector<Byte>& bytes, size_t position) const override;

 private:
  IFeature1F1FFirmwareProperties* owner_;
  uint32_t index_;
  std::string name_;
  bool readOnly_ = false;
  bool canPersist_ = false;
  uint32_t m_dataSizeInBytes = 0;
  bool hasRange_ = false;
  bool subscribed_ = false;
  Byte descriptor_ = 0;
  bool isInt32_ = false;
  // The current values change on the thread that delivers the device's events.
  std::atomic<int32_t> currInt32_{0};
  int32_t minInt32_ = 0;
  int32_t maxInt32_ = 0;
  bool isFloat_ = false;
  std::atomic<float> currFloat_{0};
  float minFloat_ = 0;
  float maxFloat_ = 0;
};

class Feature1F1FFirmwareProperties : public Feature,
                                      public FeatureCreator<Feature1F1FFirmwareProperties>,
                                      public IFeature1F1FFirmwareProperties,
                                      public Producer<IFeature1F1FFirmwareProperties::Report> {
 public:
  static constexpr int kGetCount = 0;
  static constexpr int kGetInfo = 1;
  static constexpr int kGetName = 2;
  static constexpr int kGetValue = 3;
  static constexpr int kSetValue = 4;
  static constexpr int kSubscribe = 5;
  static constexpr int kUnsubscribe = 6;
  static constexpr int kValueChanged = 0;

  using Feature::Feature;

  bool GetCount(unsigned* count) override;
  bool GetInfo(IFeature1F1FFirmwareProperty* property) override;
  bool GetName(IFeature1F1FFirmwareProperty* property) override;
  bool GetValue(IFeature1F1FFirmwareProperty* property) override;
  bool SetValue(IFeature1F1FFirmwareProperty* property) override;
  bool Subscribe(IFeature1F1FFirmwareProperty* property) override;
  bool Unsubscribe(IFeature1F1FFirmwareProperty* property) override;
  bool GetAll() override;
  size_t GetPropertyCount() const override;
  std::shared_ptr<IFeature1F1FFirmwareProperty> GetPropertyAt(unsigned index) const override;

  void onFeatureReport(int function, const std::vector<Byte>& payload) override;

 protected:
  // Written by GetAll on the caller's thread, read by the events on the library's.
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<IFeature1F1FFirmwareProperty>> properties_;

 private:
  // One request about `property`; true when the reply echoes its index.
  bool propertyRequest(int function, IFeature1F1FFirmwareProperty* property, const std::vector<Byte>& params,
                       std::vector<Byte>& payload);
};

int32_t int32FromBuffer(const std::vector<Byte>& bytes, size_t position);
float floatFromBuffer(const std::vector<Byte>& bytes, size_t position);

VUROV_FEATURE_FORCE_INCLUSION(1F1F)

}  // namespace vurov
