/*
 * Publishes a simulated device in a folder as a JSON descriptor and a Unix socket, and gives each
 * connection accepted on that socket a link object of its own. Both serve functions build the
 * server and pass it to listen, which writes the files and registers the listening socket with the
 * run loop; from then on onAcceptable creates the links. A receiver's links share one protocol
 * object and pass their output on to each other, while corded links share a device model and are
 * not joined. Whether corded_ is set decides which kind a connection gets.
 */
#include "Simulator/SimulatedReceiverFolder.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

namespace sim {
namespace {

// Reads errno, so it has to run before any further system call that could replace the reason.
bool fail(std::string* error, const std::string& text) {
  if (error) *error = text + ": " + std::strerror(errno);
  return false;
}

// Readers see either the previous file or the complete new one, because rename replaces the target
// in one step. The temporary file sits in the same folder since rename cannot cross file systems.
bool writeFileAtomically(const std::string& path, const std::string& text, std::string* error) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    if (!out) return fail(error, "cannot write " + temporary);
    out << text;
    // Flushing brings a write error, such as a full disk, into the stream state while it can still
    // be reported; the destructor would swallow it.
    out.flush();
    if (!out) return fail(error, "cannot write " + temporary);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(error, "cannot rename " + temporary);
  return true;
}

}  // namespace

std::string SimulatedReceiverFolder::descriptorJson(const hid::DeviceInfo& info, const std::string& name) {
  nlohmann::json j;
  j["vendorId"] = info.vendorId;
  j["productId"] = info.productId;
  j["transport"] = info.transport;
  j["product"] = info.product;
  if (!info.serialNumber.empty()) j["serialNumber"] = info.serialNumber;
  // Starting from an explicit array makes a device without usage pairs give [] instead of null.
  nlohmann::json pairs = nlohmann::json::array();
  for (const auto& p : info.usagePairs) pairs.push_back({{"usagePage", p.usagePage}, {"usage", p.usage}});
  j["usagePairs"] = pairs;
  j["maxInputReportSize"] = info.maxInputReportSize;
  j["maxOutputReportSize"] = info.maxOutputReportSize;
  if (!info.path.empty() && info.path != "sim:" + name) j["path"] = info.path;
  return j.dump();
}

SimulatedReceiverFolder::SimulatedReceiverFolder(runloop::RunLoop& loop, std::shared_ptr<SimulatedReceiver> receiver)
    : loop_(loop), receiver_(std::move(receiver)) {}

std::unique_ptr<SimulatedReceiverFolder> SimulatedReceiverFolder::serve(runloop::RunLoop& loop,
                                                                        const std::string& folder,
                                                                        const std::string& name, hid::DeviceInfo info,
                                                                        std::shared_ptr<SimulatedReceiver> receiver,
                                                                        std::string* error) {
  // The constructor is private, so make_unique cannot be used.
  std::unique_ptr<SimulatedReceiverFolder> server(new SimulatedReceiverFolder(loop, std::move(receiver)));
  if (!listen(*server, folder, name, info, error)) return nullptr;
  return server;
}

std::unique_ptr<SimulatedReceiverFolder> SimulatedReceiverFolder::serveCorded(runloop::RunLoop& loop,
                                                                              const std::string& folder,
                                                                              const std::string& name,
                                                                              hid::DeviceInfo info,
                                                                              std::shared_ptr<VextorDevice> model,
                                                                              std::string* error) {
  std::unique_ptr<SimulatedReceiverFolder> server(new SimulatedReceiverFolder(loop, nullptr));
  // Has to be set before listen: receiver_ is null here, and onAcceptable looks at corded_ to
  // choose the kind of link.
  server->corded_ = std::move(model);
  if (!listen(*server, folder, name, info, error)) return nullptr;
  return server;
}

bool SimulatedReceiverFolder::listen(SimulatedReceiverFolder& server, const std::string& folder,
                                     const std::string& name, const hid::DeviceInfo& info, std::string* error) {
  // A slash would put the files in another directory than the folder.
  if (name.empty() || name.find('/') != std::string::npos) {
    if (error) *error = "the device name must be a plain file name";
    return false;
  }
  server.descriptorPath_ = folder + "/" + name + ".json";
  server.socketPath_ = folder + "/" + name + ".sock";

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminating zero must fit too. With the 108 bytes Linux gives sun_path, a path of 107
  // characters passes and one of 108 is refused.
  if (server.socketPath_.size() >= sizeof(address.sun_path)) {
    if (error) *error = "socket path too long: " + server.socketPath_;
    return false;
  }
  std::memcpy(address.sun_path, server.socketPath_.c_str(), server.socketPath_.size() + 1);

  // The descriptor first, the socket last: the reader takes the device once both exist.
  if (!writeFileAtomically(server.descriptorPath_, descriptorJson(info, name), error)) return false;
  // Non-blocking, because onAcceptable accepts until nothing is pending. The unlink that follows
  // clears a socket file left by an earlier run, as bind fails on a path that exists.
  hid::UniqueFd listener(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  ::unlink(server.socketPath_.c_str());
  if (!listener || ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), 4) != 0) {
    // The message is made before the unlink, which could change errno. The descriptor then goes,
    // so that none stays behind without its socket.
    fail(error, "cannot listen on " + server.socketPath_);
    ::unlink(server.descriptorPath_.c_str());
    return false;
  }
  server.listener_ = std::move(listener);
  // The callback can keep a plain pointer: the server is on the heap, so returning its unique_ptr
  // does not move it, and the destructor cancels the source.
  SimulatedReceiverFolder* raw = &server;
  server.acceptSource_ =
      server.loop_.addFd(raw->listener_.get(), runloop::kReadable, [raw](unsigned) { raw->onAcceptable(); });
  return true;
}

SimulatedReceiverFolder::~SimulatedReceiverFolder() {
  // Null when listen failed, since the destructor runs then too.
  if (acceptSource_) acceptSource_->cancel();
  links_.clear();
  cordedLinks_.clear();
  ::unlink(socketPath_.c_str());
  ::unlink(descriptorPath_.c_str());
}

void SimulatedReceiverFolder::onAcceptable() {
  // One readable event can stand for several pending connections, so accept until accept4 fails.
  while (true) {
    hid::UniqueFd connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!connection) return;
    if (corded_) {
      // Links whose host has gone are removed only here, when another connection arrives; until
      // then the lists may hold disconnected ones.
      std::erase_if(cordedLinks_, [](const std::unique_ptr<SimulatedDevice>& d) { return !d->connected(); });
      cordedLinks_.push_back(std::make_unique<SimulatedDevice>(loop_, std::move(connection), corded_));
      continue;
    }
    std::erase_if(links_, [](const std::unique_ptr<SimulatedReceiverLink>& l) { return !l->connected(); });
    auto link = std::make_unique<SimulatedReceiverLink>(loop_, std::move(connection), receiver_);
    SimulatedReceiverLink* origin = link.get();
    // Uses deliver, not send: send would run the other link's mirror, and two hosts would pass the
    // same batch back and forth without end.
    link->setMirror([this, origin](const std::vector<Bytes>& reports) {
      for (const auto& other : links_)
        if (other.get() != origin && other->connected()) other->deliver(reports);
    });
    links_.push_back(std::move(link));
  }
}

// The newest link may already be disconnected, and a later connection then destroys it, so callers
// should ask again instead of keeping the pointer.
SimulatedReceiverLink* SimulatedReceiverFolder::link() { return links_.empty() ? nullptr : links_.back().get(); }

SimulatedDevice* SimulatedReceiverFolder::deviceLink() {
  return cordedLinks_.empty() ? nullptr : cordedLinks_.back().get();
}

}  // namespace sim
