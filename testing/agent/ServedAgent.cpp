// The fake agent's start, end and call record (ServedAgent.h), in the library the tests over
// the fake agent link (corv_fake_agent): the agent's bus face reaches a window test only by
// way of it.
#include "testing/agent/ServedAgent.h"

namespace agent::testing {

// The bus objects are all made inside onLoop, which waits for its work to finish, so the agent's
// name is held and its object installed by the time the constructor returns.
ServedAgent::ServedAgent(const std::string& address, std::unique_ptr<ipc::SenderCheck> check,
                         std::function<void(Neighbours&)> configure) {
  // The loop must already run here: onLoop waits on a future that the loop's thread fulfils.
  thread_ = std::thread([this] { loop_.run(); });
  onLoop([&] {
    rig_ = std::make_unique<AgentRig>(&loop_, configure);
    connection_ = sdbus::createSessionBusConnectionWithAddress(address);
    driver_ = std::make_unique<ipc::BusDriver>(*connection_, loop_, [](const std::string&) {});
    connection_->requestName(kDaemonBusName);
    callRecord_ = connection_->addMatch(
        std::string("type='method_call',path='") + kDaemonObjectPath + "'", [this](sdbus::Message& m) {
          RecordedCall call{m.getMemberName(), readArguments(m)};
          // The loop's thread appends while a test thread may be reading the record, hence the
          // lock. The arguments were read before it was taken.
          std::lock_guard lock(callsMutex_);
          calls_.push_back(std::move(call));
        });
    if (!check) check = std::make_unique<ipc::BusSenderCheck>(*connection_, [this] { driver_->refresh(); });
    server_ = std::make_unique<DaemonAccessServer>(*rig_->api, *connection_, ::geteuid(), std::move(check),
                                                   [this] { driver_->refresh(); });
    server_->install();
    driver_->refresh();
  });
}

// Everything is taken down on the loop's thread, users before what they use: the call record,
// emitter, server and driver before the connection, the rig last because the server was built over
// its api. The loop stops only afterwards, since onLoop needs it running.
ServedAgent::~ServedAgent() {
  onLoop([&] {
    callRecord_.reset();
    emitter_.reset();
    server_.reset();
    driver_.reset();
    connection_.reset();
    rig_.reset();
  });
  loop_.stop();
  thread_.join();
}

// Reads the arguments, then rewinds the message for the object that serves it.
std::vector<plist::Value> ServedAgent::readArguments(sdbus::Message& m) {
  std::vector<plist::Value> out;
  // A read that throws ends the list but keeps the arguments already read, and the message is
  // still rewound below.
  try {
    for (;;) {
      std::string type, contents;
      m.peekType(type, contents);
      if (type.empty() || type[0] == '\0') break;
      if (type == "u") {
        std::uint32_t v = 0;
        m >> v;
        out.emplace_back(v);
      } else if (type == "i") {
        std::int32_t v = 0;
        m >> v;
        out.emplace_back(v);
      } else if (type == "s") {
        std::string v;
        m >> v;
        out.emplace_back(v);
      } else if (type == "d") {
        double v = 0;
        m >> v;
        out.emplace_back(v);
      } else if (type == "b") {
        bool v = false;
        m >> v;
        out.emplace_back(v);
      } else if (type == "a" && contents == "{sv}") {
        out.emplace_back(ipc::UserInfoCodec::read(m));
      } else {
        break;
      }
    }
  } catch (const std::exception&) {
  }
  m.rewind(true);
  return out;
}

}  // namespace agent::testing
