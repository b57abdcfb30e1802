#include "CrossPlatform/vurov/Source/AdapterDevice.h"


namespace vurov {

AdapterDevice::AdapterDevice(std::shared_ptr<IHardwareDevice> device)
    : weak_executor_from_this<AdapterDevice>(immediate()), m_device(std::move(device)) {}

AdapterDevice::~AdapterDevice() = default;

bool AdapterDevice::connected() { return m_device->connected(); }
bool AdapterDevice::open() { return m_device->open(); }
void AdapterDevice::close() { m_device->close(); }
future<void> AdapterDevice::write(std::vector<Byte> message, bool blocking) {
  return m_device->write(std::move(message), blocking);
}
std::shared_ptr<IHardwareBus> AdapterDevice::bus() { return m_device->bus(); }
std::string AdapterDevice::path() { return m_device->path(); }
void AdapterDevice::paths(std::vector<std::string>* list) { m_device->paths(list); }
int32_t AdapterDevice::pid() { return m_device->pid(); }
std::string AdapterDevice::name() { return m_device->name(); }
future<std::string> AdapterDevice::name_async() { return m_device->name_async(); }
int AdapterDevice::activity() { return m_device->activity(); }
BusType AdapterDevice::bus_type() { return m_device->bus_type(); }
int AdapterDevice::bus_port() { return m_device->bus_port(); }
void AdapterDevice::storeCommandTime() { m_device->storeCommandTime(); }
int32_t AdapterDevice::commandTimeoutInMs() { return m_device->commandTimeoutInMs(); }
int32_t AdapterDevice::lastResponseTimeMs() { return m_device->lastResponseTimeMs(); }
void AdapterDevice::setActualResponseTimeMs(int32_t ms) { m_device->setActualResponseTimeMs(ms); }
PlatformHandle AdapterDevice::handle() { return m_device->handle(); }
bool AdapterDevice::verify_connection_following_timeout() { return m_device->verify_connection_following_timeout(); }
std::string AdapterDevice::common_ancestor() { return m_device->common_ancestor(); }
int AdapterDevice::this_piece() { return m_device->this_piece(); }
int AdapterDevice::expected_piece_mask() { return m_device->expected_piece_mask(); }
int AdapterDevice::piece_max_write_size() { return m_device->piece_max_write_size(); }
FeatureProtocol AdapterDevice::feature_protocol() { return m_device->feature_protocol(); }

void AdapterDevice::on_subscribe(IIHardwareDevice::FastDisconnect*) {
  Subscriber<IIHardwareDevice::FastDisconnect>::subscribe(
      std::static_pointer_cast<Producer<IIHardwareDevice::FastDisconnect>>(m_device), weakExecutor());
}
void AdapterDevice::on_subscribe(IIHardwareDevice::Connect*) {
  Subscriber<IIHardwareDevice::Connect>::subscribe(std::static_pointer_cast<Producer<IIHardwareDevice::Connect>>(m_device),
                                                   weakExecutor());
}
void AdapterDevice::on_subscribe(IIHardwareDevice::Read*) {
  Subscriber<IIHardwareDevice::Read>::subscribe(std::static_pointer_cast<Producer<IIHardwareDevice::Read>>(m_device),
                                                weakExecutor());
}
void AdapterDevice::on_subscribe(IIHardwareDevice::Write*) {
  Subscriber<IIHardwareDevice::Write>::subscribe(std::static_pointer_cast<Producer<IIHardwareDevice::Write>>(m_device),
                                                 weakExecutor());
}

void AdapterDevice::onFastDisconnect() { publishFastDisconnect("AdapterDevice::FastDisconnect::onFastDisconnect"); }

void AdapterDevice::onConnect(std::shared_ptr<IHardwareDevice>) {
  std::shared_ptr<IHardwareDevice> self = shared_from_this();
  Producer<IIHardwareDevice::Connect>::produce([self](IIHardwareDevice::Connect* s) { s->onConnect(self); },
                                               "AdapterDevice::Connect::onConnect");
}

void AdapterDevice::onDisconnect(std::shared_ptr<IHardwareDevice>) {
  std::shared_ptr<IHardwareDevice> self = shared_from_this();
  Producer<IIHardwareDevice::Connect>::produce([self](IIHardwareDevice::Connect* s) { s->onDisconnect(self); },
                                               "AdapterDevice::Connect::onDisconnect");
}

void AdapterDevice::onRead(std::vector<Byte> report, uint32_t value, uint32_t length) {
  publishRead(std::move(report), value, length, "AdapterDevice::Read::onRead");
}

void AdapterDevice::onTrafficRead(std::vector<Byte> report, ErrorCode result, uint32_t value) {
  Producer<IIHardwareDevice::Write>::produce(
      [report = std::move(report), result, value](IIHardwareDevice::Write* s) { s->onTrafficRead(report, result, value); },
      "AdapterDevice::Write::onTrafficRead");
}

void AdapterDevice::onWrite(std::vector<Byte> report, ErrorCode result, uint32_t value) {
  Producer<IIHardwareDevice::Write>::produce(
      [report = std::move(report), result, value](IIHardwareDevice::Write* s) { s->onWrite(report, result, value); },
      "AdapterDevice::Write::onWrite");
}

void AdapterDevice::publishRead(std::vector<Byte> report, uint32_t value, uint32_t length, const char* name) {
  Producer<IIHardwareDevice::Read>::produce(
      [report = std::move(report), value, length](IIHardwareDevice::Read* s) { s->onRead(report, value, length); }, name);
}

void AdapterDevice::publishFastDisconnect(const char* name) {
  Producer<IIHardwareDevice::FastDisconnect>::produce([](IIHardwareDevice::FastDisconnect* s) { s->onFastDisconnect(); },
                                                      name);
}

}  // namespace vurov
