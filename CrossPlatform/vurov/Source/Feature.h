#pragma once
// The base of every Vextor 2.0 feature object: what the device's feature table says about
// the feature, the requests it builds (blocking, blocking with echo positions, without
// reply, asynchronous), the notifications and unexpected responses the device hands it,
// and the factory that creates feature objects by feature id.
//
// A request built here: 0x10 (0x11 from 8 bytes on), 0xFF, the feature index,
// (function << 4 | the device's software id), then the parameters, unpadded. The payload of
// a blocking request's answer is what the device sent after the header: 3 bytes from a short
// report, 16 from a long one (zero-extended to the response vector's length before the call).

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/IDevice.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IFeature;

class IIFeature {
 public:
  // Raw reports of a feature, for subscribers that want them.
  class FeatureReport {
   public:
    virtual ~FeatureReport() = default;
    virtual void onFeatureReport(int /*function*/, std::vector<Byte> /*payload*/) {}
    virtual void onUnexpectedResponse(unsigned /*function*/, unsigned /*swid*/, std::vector<Byte> /*payload*/) {}
  };

  virtual ~IIFeature() = default;
  virtual int id() const = 0;
  virtual bool sendFeatureCommand(int function, const std::vector<Byte>& params, std::vector<Byte>& response,
                                  Cached cached) = 0;
  virtual bool sendFeatureCommandWithMatch(int function, const std::vector<Byte>& params,
                                           std::vector<Byte>& response, Cached cached,
                                           const std::vector<uint32_t>& match) = 0;
  virtual future<void> sendFeatureCommandNoReply(int function, const std::vector<Byte>& params) = 0;
  virtual bool createFeatureCommand(int function, const std::vector<Byte>& params, std::vector<Byte>& command) = 0;
  virtual future<std::vector<Byte>> send(int function, const std::vector<Byte>& params, Cached cached,
                                         MergeFunction merge, const std::vector<uint32_t>& match, int priority,
                                         RequestOptions options) = 0;
  virtual bool configured() const = 0;
  virtual std::shared_ptr<IDevice> device() = 0;
  virtual bool obsolete() const = 0;
  virtual bool sw_hidden() const = 0;
  virtual bool eng_hidden() const = 0;
  virtual uint32_t feature_index() const = 0;
  virtual uint32_t version() const = 0;
  virtual FeatureProtocol feature_protocol() const = 0;
  virtual std::shared_ptr<IFeature> as_ifeature() = 0;

  // This feature as interface T, or null with WrongType in the thread's last error.
  template <class T>
  std::shared_ptr<T> as();
};

class IFeature : public IIFeature, public virtual IJobQueueAccess, public Producer<IIFeature::FeatureReport> {};

template <class T>
std::shared_ptr<T> IIFeature::as() {
  auto cast = std::dynamic_pointer_cast<T>(as_ifeature());
  if (!cast) {
    errcode = ErrorCode::WrongType;
    errcode_str = "cannot cast feature to proper type";
    errcode_sys = 0;
  }
  return cast;
}

class Feature : public IFeature, public std::enable_shared_from_this<Feature> {
 public:
  using FeatureCreator = std::shared_ptr<Feature> (*)(int id, Byte index, std::weak_ptr<IDevice> device,
                                                      FeatureProtocol protocol);
  class FeatureFactory;

  Feature(int id, Byte index, std::weak_ptr<IDevice> device, FeatureProtocol protocol);
  ~Feature() override = default;

  int id() const override { return id_; }
  bool sendFeatureCommand(int function, const std::vector<Byte>& params, std::vector<Byte>& response,
                          Cached cached) override;
  bool sendFeatureCommandWithMatch(int function, const std::vector<Byte>& params, std::vector<Byte>& response,
                                   Cached cached, const std::vector<uint32_t>& match) override;
  future<void> sendFeatureCommandNoReply(int function, const std::vector<Byte>& params) override;
  bool createFeatureCommand(int function, const std::vector<Byte>& params, std::vector<Byte>& command) override;
  future<std::vector<Byte>> send(int function, const std::vector<Byte>& params, Cached cached, MergeFunction merge,
                                 const std::vector<uint32_t>& match, int priority, RequestOptions options) override;
  bool configured() const override { return configured_; }
  std::shared_ptr<IDevice> device() override;
  bool obsolete() const override { return obsolete_; }
  bool sw_hidden() const override { return sw_hidden_; }
  bool eng_hidden() const override { return eng_hidden_; }
  uint32_t feature_index() const override { return index_; }
  uint32_t version() const override { return version_; }
  FeatureProtocol feature_protocol() const override { return protocol_; }
  std::shared_ptr<IFeature> as_ifeature() override;

  // Hooks of a concrete feature for its notifications and unexpected responses.
  virtual void onFeatureReport(int /*function*/, const std::vector<Byte>& /*payload*/) {}
  virtual void onUnexpectedResponse(unsigned /*function*/, unsigned /*swid*/, const std::vector<Byte>& /*payload*/) {}

  // Called by the device's classification of incoming reports.
  void processFeatureReport(int function, const std::vector<Byte>& payload);
  void processUnexpectedResponse(unsigned function, unsigned swid, const std::vector<Byte>& payload);

  bool set_configured();
  void clear_configured() { configured_ = false; }
  void set_feature_protocol(FeatureProtocol protocol);
  // Written by feature loading from the device's feature table, before the object is handed out.
  void set_table_entry(bool obsolete, bool sw_hidden, bool eng_hidden, uint32_t version);

  // The object for a feature id: its registered class, else a generic feature.
  static std::shared_ptr<Feature> create_feature(int id, Byte index, std::shared_ptr<IDevice> device,
                                                 FeatureProtocol protocol);
  // The feature id registered for an interface type; throws FeatureNotPresent.
  static int id_from_type(FeatureProtocol protocol, std::type_index type);

 private:
  // The request bytes, or false with DeviceRemoved when the device is gone.
  bool build_request(int function, const std::vector<Byte>& params, std::vector<Byte>& command,
                     std::shared_ptr<IDevice>* locked = nullptr);
  bool send_blocking(const char* what, int function, const std::vector<Byte>& params, std::vector<Byte>& response,
                     Cached cached, const std::vector<uint32_t>& match, bool pad_to_entry_size);

  bool obsolete_ = false;
  bool sw_hidden_ = false;
  bool eng_hidden_ = false;
  uint32_t version_ = 0;
  uint32_t pid_ = 0;
  int id_;
  uint32_t index_;
  std::weak_ptr<IDevice> device_;
  bool configured_ = false;
  FeatureProtocol protocol_;
};

// Registry of feature classes by (protocol, feature id) and (protocol, interface type):
// each feature class registers itself while the library loads, as a class of its type.
// The first registration of a key wins; lookups never change the tables.
class Feature::FeatureFactory {
 public:
  static void register_feature(const std::type_info& type, int id, FeatureCreator creator, FeatureProtocol protocol);
  // Null when no class is registered for (protocol, id).
  static std::shared_ptr<Feature> create(int id, int index, std::shared_ptr<IDevice> device, FeatureProtocol protocol);
  static int id_from_type(FeatureProtocol protocol, std::type_index type);
};

// The creator of a concrete feature class T, listed among T's bases.
template <class T>
class FeatureCreator {
 public:
  static std::shared_ptr<Feature> create_feature(int id, Byte index, std::weak_ptr<IDevice> device,
                                                 FeatureProtocol protocol) {
    return std::make_shared<T>(id, index, std::move(device), protocol);
  }
};

}  // namespace vurov
