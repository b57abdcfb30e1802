// corv-sim-receiver: serves one simulated receiver to the programs of the suite through
// the device folder (CORV_SIM_HID_DIR), or with --uhid as a kernel HID device (a real
// hidraw node, through /dev/uhid), until SIGINT or SIGTERM.
//
//   corv-sim-receiver [--dir DIR | --uhid] [--name NAME] [--pid HEX] [--slots N] [--bletorv]
//                     [--device SLOT:PID[:NAME][:keyboard|:touchpad][:down]]... [--model SLOT:MODEL[:NAME][:down]]...
//                     [--hosts SLOT]... [--host-dir DIR]... [--variant SLOT:N]... [--cable PID:MODEL[:NAME]]...
//                     [--pivex SLOT:2110|2111|2110+2111]... [--direct SLOT:usb|bluetooth]...
//                     [--cookie SLOT]... [--link-answers ORDER]
//
// --dir defaults to $CORV_SIM_HID_DIR, --name to "receiver", --pid to 0xC52B, --slots to
// 6. Each --device pairs a device (Simulator/PairedDeviceModel.h: a mouse, a keyboard with
// ":keyboard", a touchpad with ":touchpad") in a slot, counted from 0; ":down" pairs it with its link down. Each
// --model pairs a supported model by its model id (Simulator/SupportedModels.h, with its
// controls and features; a keyboard's Fn-lock key can be pressed). Prints
// "ready <socket>" once the receiver can be connected to (with --uhid: "ready uhid" once the
// kernel has the device); removes its files, or the kernel device, when it ends.
// --hosts gives a slot's device three host slots (change host 0x1814, hosts information
// 0x1815), this receiver's computer on slot 0, and a crypto identifier (0x0021) when it has
// none. Each --host-dir serves the receiver of the next host slot's computer (slot 1, then
// 2) in that folder, under the same name and product id, with every --hosts device paired
// in the same slot: such a device is on one receiver at a time, its current host's, and a
// change of host moves it (Simulator/HostSharedDevice.h).
// --variant gives the supported model in a slot the extended model id N (0 to 255: the
// device's colour or edition), as its firmware information reports it. Each --cable serves
// a supported model as a device on its own USB cable, product id PID, in the same folder
// under "<name>-cable-<MODEL in hexadecimal>" (not with --uhid). Each --pivex gives a slot's
// mouse a Pivex wheel, in ratchet, with 0x2110, 0x2111 or both, whose answers the pivex and
// pivexlate commands tell. Each --direct serves the slot's device on a link of its own
// instead of the receiver (a USB cable, or Bluetooth Low Energy with long reports only),
// answering at device index 0xFF, in the same folder under "<name>-direct-<SLOT>"; the
// slot's commands reach it there. Each --cookie gives the slot's device configuration change
// (0x0020), the cookie a host writes when it has set the device up and clears when it lets
// it go.
// --link-answers gives the order in which the receiver answers a request to report its
// devices: "reply-first" (the acknowledgement, then the reports a little later; the
// default, as a receiver answers), "reports-first", "after-timeout" (both only after the
// host's request has timed out) or "no-reply" (the reports, never an acknowledgement); the
// linkanswers command changes it while it serves.
// Presses and releases of the devices' controls, link changes and queries come on standard
// input, one per line (Simulator/ControlCommand.h); a line that is not one, or that names a
// control the slot's device does not have, is answered on standard error.

#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "Simulator/HostFeatures.h"
#include "Simulator/IdentityFeatures.h"

#include "Platform/hid/UniqueFd.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Simulator/ConfigChangeFeature.h"
#include "Simulator/ControlCommand.h"
#include "Simulator/DeviceProfiles.h"
#include "Simulator/PairedDeviceModel.h"
#include "Simulator/SimulatedReceiverFolder.h"
#include "Simulator/UhidReceiver.h"
#include "Simulator/VextorLayout.h"

namespace {

int usage(const std::string& why) {
  std::cerr << "corv-sim-receiver: " << why << "\n"
            << "usage: corv-sim-receiver [--dir DIR | --uhid] [--name NAME] [--pid HEX] [--slots N] [--bletorv]\n"
            << "                         [--device SLOT:PID[:NAME][:keyboard|:touchpad][:down]]... [--model "
               "SLOT:MODEL[:NAME][:down]]...\n"
            << "                         [--hosts SLOT]... [--host-dir DIR]... [--variant SLOT:N]...\n"
            << "                         [--cable PID:MODEL[:NAME]]... [--pivex SLOT:2110|2111|2110+2111]...\n"
            << "                         [--direct SLOT:usb|bluetooth]... [--cookie SLOT]...\n"
            << "                         [--link-answers reply-first|reports-first|after-timeout|no-reply]\n";
  return 2;
}

bool parseNumber(const std::string& text, unsigned long max, unsigned long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoul(text.c_str(), &end, 0);
  return errno == 0 && end && *end == '\0' && value <= max;
}

struct DeviceArgument {
  unsigned slot = 0;
  sim::PairedDeviceModel model;
};

std::vector<std::string> fieldsOf(const std::string& text) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (true) {
    const size_t colon = text.find(':', at);
    parts.push_back(text.substr(at, colon == std::string::npos ? std::string::npos : colon - at));
    if (colon == std::string::npos) break;
    at = colon + 1;
  }
  return parts;
}

bool parseDevice(const std::string& text, DeviceArgument& out) {
  const std::vector<std::string> parts = fieldsOf(text);
  unsigned long slot = 0, pid = 0;
  if (parts.size() < 2 || !parseNumber(parts[0], 14, slot) || !parseNumber(parts[1], 0xFFFF, pid)) return false;
  auto kind = sim::PairedDeviceKind::kMouse;
  bool linkUp = true;
  for (size_t i = 3; i < parts.size(); ++i) {
    if (parts[i] == "down")
      linkUp = false;
    else if (parts[i] == "keyboard")
      kind = sim::PairedDeviceKind::kKeyboard;
    else if (parts[i] == "touchpad")
      kind = sim::PairedDeviceKind::kTouchpad;
    else
      return false;
  }
  out.slot = static_cast<unsigned>(slot);
  out.model = sim::pairedDeviceModel(out.slot, static_cast<uint16_t>(pid),
                                     parts.size() > 2 && !parts[2].empty() ? parts[2] : "Simulated Device", kind,
                                     linkUp);
  return true;
}

// SLOT:MODEL[:NAME][:down], the model one of the supported ones.
bool parseModel(const std::string& text, DeviceArgument& out) {
  const std::vector<std::string> parts = fieldsOf(text);
  unsigned long slot = 0, modelId = 0;
  if (parts.size() < 2 || parts.size() > 4 || !parseNumber(parts[0], 14, slot) ||
      !parseNumber(parts[1], 0xFFFFFFFF, modelId))
    return false;
  const sim::SupportedModel* model = sim::supportedModel(static_cast<uint32_t>(modelId));
  if (!model) return false;
  const bool linkUp = parts.size() < 4 || parts[3] != "down";
  if (parts.size() == 4 && linkUp) return false;
  out.slot = static_cast<unsigned>(slot);
  out.model = sim::pairedSupportedModel(out.slot, *model, parts.size() > 2 ? parts[2] : std::string(), linkUp);
  return true;
}

// SLOT:N, an extended model id.
bool parseVariant(const std::string& text, unsigned& slot, uint8_t& variant) {
  const std::vector<std::string> parts = fieldsOf(text);
  unsigned long s = 0, v = 0;
  if (parts.size() != 2 || !parseNumber(parts[0], 14, s) || !parseNumber(parts[1], 0xFF, v)) return false;
  slot = static_cast<unsigned>(s);
  variant = static_cast<uint8_t>(v);
  return true;
}

// SLOT:FEATURES, the Pivex features of the slot's wheel.
struct PivexArgument {
  unsigned slot = 0;
  bool pivex = false, withTorque = false;
};

bool parsePivex(const std::string& text, PivexArgument& out) {
  const std::vector<std::string> parts = fieldsOf(text);
  unsigned long slot = 0;
  if (parts.size() != 2 || !parseNumber(parts[0], 14, slot)) return false;
  out.slot = static_cast<unsigned>(slot);
  out.pivex = parts[1] == "2110" || parts[1] == "2110+2111";
  out.withTorque = parts[1] == "2111" || parts[1] == "2110+2111";
  return out.pivex || out.withTorque;
}

// SLOT:usb|bluetooth, the slot's device on a link of its own.
struct DirectArgument {
  unsigned slot = 0;
  bool bluetooth = false;
};

bool parseDirect(const std::string& text, DirectArgument& out) {
  const std::vector<std::string> parts = fieldsOf(text);
  unsigned long slot = 0;
  if (parts.size() != 2 || !parseNumber(parts[0], 14, slot) || (parts[1] != "usb" && parts[1] != "bluetooth"))
    return false;
  out.slot = static_cast<unsigned>(slot);
  out.bluetooth = parts[1] == "bluetooth";
  return true;
}

// What a device on a link of its own sends: its reports at its own device index.
sim::Bytes onOwnLink(sim::Bytes report) {
  if (report.size() > sim::vextor::kDeviceIndex) report[sim::vextor::kDeviceIndex] = sim::vextor::kDeviceIndexOwnLink;
  return report;
}

// A supported model on its own cable.
struct CordedArgument {
  uint16_t productId = 0;
  uint32_t modelId = 0;
  sim::ModelDevice made;
};

// PID:MODEL[:NAME], the model one of the supported ones.
bool parseCable(const std::string& text, CordedArgument& out) {
  const std::vector<std::string> parts = fieldsOf(text);
  unsigned long pid = 0, modelId = 0;
  if (parts.size() < 2 || parts.size() > 3 || !parseNumber(parts[0], 0xFFFF, pid) || pid == 0 ||
      !parseNumber(parts[1], 0xFFFFFFFF, modelId))
    return false;
  const sim::SupportedModel* model = sim::supportedModel(static_cast<uint32_t>(modelId));
  if (!model) return false;
  sim::ModelDeviceOptions options;
  options.name = parts.size() > 2 ? parts[2] : std::string();
  out.productId = static_cast<uint16_t>(pid);
  out.modelId = model->modelId;
  out.made = sim::modelDevice(*model, options);
  return true;
}

// Reads control commands from a pipe, a socket or a terminal and plays them on the link.
class ControlInput {
 public:
  using LinkSource = std::function<sim::SimulatedReceiverLink*()>;
  // Where the reports of a device on a link of its own go, by its slot.
  using DirectSenders = std::map<unsigned, std::function<void(std::vector<sim::Bytes>)>>;
  ControlInput(runloop::RunLoop& loop, LinkSource link, sim::SimulatedReceiver& receiver,
               const std::map<unsigned, sim::PairedDeviceModel>& models, DirectSenders direct)
      : link_(std::move(link)), receiver_(receiver), models_(models), direct_(std::move(direct)) {
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0) return;
    if (!S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode) && !::isatty(STDIN_FILENO)) return;
    source_ = loop.addFd(STDIN_FILENO, runloop::kReadable, [this](unsigned) { onReadable(); });
  }
  ~ControlInput() { stop(); }

 private:
  void stop() {
    if (source_) source_->cancel();
    source_ = nullptr;
  }
  void onReadable() {
    char buffer[512];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
      stop();  // end of input: the receiver goes on serving
      return;
    }
    pending_.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      const std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      play(line);
    }
    if (pending_.size() > 4096) pending_.clear();  // no line is that long
  }
  void play(const std::string& line) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) return;
    std::string error;
    const auto command = sim::parseControlCommand(line, &error);
    if (!command) {
      std::cerr << "corv-sim-receiver: " << error << "\n";
      return;
    }
    const auto model = models_.find(command->slot);
    if (model == models_.end()) {
      std::cerr << "corv-sim-receiver: no device in slot " << command->slot << "\n";
      return;
    }
    if (auto unknown = sim::unknownControlLine(*command, model->second)) {
      std::cerr << "corv-sim-receiver: " << *unknown << "\n";
      return;
    }
    if (auto answer = sim::receiverAnswerLine(*command, receiver_)) {
      std::cout << *answer << std::endl;
      return;
    }
    // What the device sends goes first, then the answer about it (a wheel turn says
    // whether it reached the host); the queries send nothing.
    auto reports = sim::playControlCommand(*command, receiver_, model->second);
    if (auto direct = direct_.find(command->slot); direct != direct_.end()) {
      if (!reports.empty()) direct->second(std::move(reports));
    } else if (auto* link = link_(); link && !reports.empty()) {
      link->send(std::move(reports));
    }
    if (auto answer = sim::controlAnswerLine(*command, model->second)) std::cout << *answer << std::endl;
  }

  LinkSource link_;
  sim::SimulatedReceiver& receiver_;
  const std::map<unsigned, sim::PairedDeviceModel>& models_;
  const DirectSenders direct_;
  runloop::SourceRef source_;
  std::string pending_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  if (const char* env = std::getenv("CORV_SIM_HID_DIR")) dir = env;
  std::string name = "receiver";
  unsigned long pid = 0xC52B, slots = 6;
  bool bleTorv = false, uhid = false;
  std::vector<DeviceArgument> devices;
  std::vector<unsigned> multiHostSlots;
  std::vector<std::string> hostDirs;
  std::vector<std::pair<unsigned, uint8_t>> variants;
  std::vector<CordedArgument> corded;
  std::vector<PivexArgument> pivexWheels;
  std::vector<DirectArgument> directSlots;
  std::vector<unsigned> cookieSlots;
  auto linkAnswers = sim::SimulatedReceiver::LinkAnswers::kReplyFirst;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&](std::string& value) {
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    std::string value;
    if (arg == "--dir") {
      if (!next(dir)) return usage("--dir needs a folder");
    } else if (arg == "--name") {
      if (!next(name)) return usage("--name needs a name");
    } else if (arg == "--pid") {
      if (!next(value) || !parseNumber(value, 0xFFFF, pid)) return usage("--pid needs a product id");
    } else if (arg == "--slots") {
      if (!next(value) || !parseNumber(value, 7, slots) || slots == 0) return usage("--slots needs 1 to 7");
    } else if (arg == "--uhid") {
      uhid = true;
    } else if (arg == "--bletorv") {
      bleTorv = true;
    } else if (arg == "--device") {
      DeviceArgument d;
      if (!next(value) || !parseDevice(value, d)) return usage("--device needs SLOT:PID[:NAME][:keyboard|:touchpad][:down]");
      devices.push_back(std::move(d));
    } else if (arg == "--model") {
      DeviceArgument d;
      if (!next(value) || !parseModel(value, d))
        return usage("--model needs SLOT:MODEL[:NAME][:down] with a supported model id");
      devices.push_back(std::move(d));
    } else if (arg == "--hosts") {
      unsigned long slot = 0;
      if (!next(value) || !parseNumber(value, 14, slot)) return usage("--hosts needs a slot");
      multiHostSlots.push_back(static_cast<unsigned>(slot));
    } else if (arg == "--variant") {
      unsigned slot = 0;
      uint8_t variant = 0;
      if (!next(value) || !parseVariant(value, slot, variant)) return usage("--variant needs SLOT:N, N from 0 to 255");
      variants.emplace_back(slot, variant);
    } else if (arg == "--cable") {
      CordedArgument c;
      if (!next(value) || !parseCable(value, c))
        return usage("--cable needs PID:MODEL[:NAME] with a product id and a supported model id");
      corded.push_back(std::move(c));
    } else if (arg == "--pivex") {
      PivexArgument p;
      if (!next(value) || !parsePivex(value, p)) return usage("--pivex needs SLOT:2110, SLOT:2111 or SLOT:2110+2111");
      pivexWheels.push_back(p);
    } else if (arg == "--direct") {
      DirectArgument d;
      if (!next(value) || !parseDirect(value, d)) return usage("--direct needs SLOT:usb or SLOT:bluetooth");
      directSlots.push_back(d);
    } else if (arg == "--cookie") {
      unsigned long slot = 0;
      if (!next(value) || !parseNumber(value, 14, slot)) return usage("--cookie needs a slot");
      cookieSlots.push_back(static_cast<unsigned>(slot));
    } else if (arg == "--link-answers") {
      static const std::map<std::string, sim::SimulatedReceiver::LinkAnswers> kOrders{
          {"reply-first", sim::SimulatedReceiver::LinkAnswers::kReplyFirst},
          {"reports-first", sim::SimulatedReceiver::LinkAnswers::kReportsFirst},
          {"after-timeout", sim::SimulatedReceiver::LinkAnswers::kAfterTimeout},
          {"no-reply", sim::SimulatedReceiver::LinkAnswers::kNoReply}};
      const auto found = next(value) ? kOrders.find(value) : kOrders.end();
      if (found == kOrders.end())
        return usage("--link-answers needs reply-first, reports-first, after-timeout or no-reply");
      linkAnswers = found->second;
    } else if (arg == "--host-dir") {
      if (!next(value) || value.empty()) return usage("--host-dir needs a folder");
      hostDirs.push_back(value);
    } else {
      return usage("unknown argument " + arg);
    }
  }
  if (dir.empty() && !uhid) return usage("no folder: give --dir or set CORV_SIM_HID_DIR, or serve with --uhid");

  auto receiver = std::make_shared<sim::SimulatedReceiver>(static_cast<unsigned>(slots), bleTorv);
  receiver->setLinkAnswers(linkAnswers);
  std::map<unsigned, sim::PairedDeviceModel> models;
  if (!directSlots.empty() && uhid) return usage("--direct serves through folders only");
  auto isDirect = [&](unsigned slot) {
    return std::any_of(directSlots.begin(), directSlots.end(),
                       [slot](const DirectArgument& d) { return d.slot == slot; });
  };
  for (auto& d : devices) {
    if (d.slot >= slots) return usage("--device slot outside the receiver's slots");
    if (!isDirect(d.slot)) receiver->pair(d.slot, d.model.paired);
    models[d.slot] = std::move(d.model);
  }
  for (const DirectArgument& d : directSlots) {
    const auto found = models.find(d.slot);
    if (found == models.end() || !found->second.paired.device) return usage("--direct names a slot without a device");
    if (found->second.hostShared || std::count(multiHostSlots.begin(), multiHostSlots.end(), d.slot))
      return usage("--direct names a slot of several hosts");
  }
  for (unsigned slot : cookieSlots) {
    const auto found = models.find(slot);
    if (found == models.end() || !found->second.paired.device) return usage("--cookie names a slot without a device");
    found->second.paired.device->addFeature(sim::configChangeFeature(std::make_shared<sim::CookieStore>()));
  }
  for (const PivexArgument& p : pivexWheels) {
    const auto found = models.find(p.slot);
    if (found == models.end() || !found->second.paired.device) return usage("--pivex names a slot without a device");
    sim::givePivexWheel(found->second, p.slot, p.pivex, p.withTorque);
  }
  for (const auto& [slot, variant] : variants) {
    const auto found = models.find(slot);
    if (found == models.end() || !found->second.firmware) return usage("--variant names a slot without a supported model");
    sim::FirmwareIdentity identity = found->second.firmware->identity();
    identity.extendedModelId = variant;
    found->second.firmware->swap(identity);
  }
  if (!corded.empty() && uhid) return usage("--cable serves through folders only");
  if (hostDirs.size() > 2) return usage("--host-dir names the computers of host slots 1 and 2 only");
  if (!hostDirs.empty() && uhid) return usage("--host-dir serves through folders only");
  // The receivers of the other computers, each with the shared devices in their slots.
  std::vector<std::shared_ptr<sim::SimulatedReceiver>> hostReceivers;
  for (size_t i = 0; i < hostDirs.size(); ++i) {
    hostReceivers.push_back(std::make_shared<sim::SimulatedReceiver>(static_cast<unsigned>(slots), bleTorv));
    for (unsigned slot : multiHostSlots)
      if (auto found = models.find(slot); found != models.end()) hostReceivers.back()->pair(slot, found->second.paired);
  }
  // SIGINT and SIGTERM end the loop; the folder's files go with the server.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  hid::UniqueFd signalFd(::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK));
  if (!signalFd) {
    std::perror("corv-sim-receiver: signalfd");
    return 1;
  }

  runloop::AsioRunLoop loop(runloop::AsioRunLoop::WhenIdle::kKeepRunning);
  for (unsigned slot : multiHostSlots) {
    auto found = models.find(slot);
    if (found == models.end() || !found->second.paired.device) return usage("--hosts names a slot without a device");
    auto hosts = std::make_shared<sim::Guarded<sim::HostSlots>>();
    hosts->change([](sim::HostSlots& h) {
      h.slots.resize(3);
      h.current = 0;
    });
    found->second.hostShared = std::make_shared<sim::HostSharedDevice>(loop, hosts);
    found->second.paired.device->addFeature(sim::changeHostFeature(hosts, found->second.hostShared->switchObserver()));
    found->second.paired.device->addFeature(sim::hostsInfosFeature(hosts));
    // The identifier its computers derive their shared secret from: the same on every
    // receiver, made up from the slot.
    if (found->second.paired.device->indexOf(sim::kFeatureCryptoIdentifier) == 0) {
      sim::CryptoIdentifier identifier{};
      for (size_t i = 0; i < identifier.size(); ++i) identifier[i] = static_cast<uint8_t>(0xA0 + i * 5 + slot);
      sim::VextorFeature crypto =
          sim::cryptoIdentifierFeature(std::make_shared<sim::CryptoIdentifierState>(identifier));
      crypto.version = 1;
      found->second.paired.device->addFeature(std::move(crypto));
    }
  }
  std::string error;
  const hid::DeviceInfo info = sim::receiverInfo("sim:" + name, static_cast<uint16_t>(pid));
  std::unique_ptr<sim::SimulatedReceiverFolder> server;
  std::unique_ptr<sim::UhidReceiver> kernelDevice;
  if (uhid) {
    kernelDevice = sim::UhidReceiver::create(loop, info, receiver, &error);
  } else {
    server = sim::SimulatedReceiverFolder::serve(loop, dir, name, info, receiver, &error);
  }
  if (!server && !kernelDevice) {
    std::cerr << "corv-sim-receiver: " << error << "\n";
    return 1;
  }
  std::vector<std::unique_ptr<sim::SimulatedReceiverFolder>> cordedServers;
  for (const CordedArgument& c : corded) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-cable-%x", static_cast<unsigned>(c.modelId));
    const std::string cordedName = name + suffix;
    cordedServers.push_back(sim::SimulatedReceiverFolder::serveCorded(
        loop, dir, cordedName, sim::usbDevice("sim:" + cordedName, c.productId), c.made.device, &error));
    if (!cordedServers.back()) {
      std::cerr << "corv-sim-receiver: " << error << "\n";
      return 1;
    }
  }
  // The devices on links of their own, and where their reports go.
  std::vector<std::unique_ptr<sim::SimulatedReceiverFolder>> directServers;
  ControlInput::DirectSenders directSenders;
  for (const DirectArgument& d : directSlots) {
    const sim::PairedDeviceModel& model = models[d.slot];
    const std::string directName = name + "-direct-" + std::to_string(d.slot);
    const std::string path = "sim:" + directName;
    const hid::DeviceInfo directInfo =
        d.bluetooth ? sim::bleMouse(path, model.paired.productId, "c4:0a:1b:2c:3d:" + std::to_string(40 + d.slot))
                    : sim::usbDevice(path, model.paired.productId);
    directServers.push_back(
        sim::SimulatedReceiverFolder::serveCorded(loop, dir, directName, directInfo, model.paired.device, &error));
    if (!directServers.back()) {
      std::cerr << "corv-sim-receiver: " << error << "\n";
      return 1;
    }
    directSenders[d.slot] = [server = directServers.back().get()](std::vector<sim::Bytes> reports) {
      if (auto* device = server->deviceLink())
        for (auto& report : reports) device->send(onOwnLink(std::move(report)));
    };
  }
  std::vector<std::unique_ptr<sim::SimulatedReceiverFolder>> hostServers;
  for (size_t i = 0; i < hostDirs.size(); ++i) {
    hostServers.push_back(sim::SimulatedReceiverFolder::serve(loop, hostDirs[i], name, info, hostReceivers[i], &error));
    if (!hostServers.back()) {
      std::cerr << "corv-sim-receiver: " << error << "\n";
      return 1;
    }
  }
  // Each shared device on its computers' receivers: slot 0 this one, then the others.
  auto senderOf = [](std::function<sim::SimulatedReceiverLink*()> link) {
    return [link](std::vector<sim::Bytes> reports) {
      if (auto* l = link()) l->send(std::move(reports));
    };
  };
  for (unsigned slot : multiHostSlots) {
    auto& shared = *models[slot].hostShared;
    shared.addChannel(0, receiver, slot, senderOf([&]() -> sim::SimulatedReceiverLink* {
                        return kernelDevice ? &kernelDevice->link() : server->link();
                      }));
    for (size_t i = 0; i < hostServers.size(); ++i) {
      sim::SimulatedReceiverFolder* other = hostServers[i].get();
      shared.addChannel(static_cast<uint8_t>(i + 1), hostReceivers[i], slot, senderOf([other] { return other->link(); }));
    }
  }
  auto stopper = loop.addFd(signalFd.get(), runloop::kReadable, [&loop](unsigned) { loop.stop(); });
  ControlInput::LinkSource link = [&]() -> sim::SimulatedReceiverLink* {
    return kernelDevice ? &kernelDevice->link() : server->link();
  };
  for (auto& [slot, model] : models) {
    if (!model.pivexAnswers) continue;
    if (auto direct = directSenders.find(slot); direct != directSenders.end()) {
      model.pivexAnswers->attach(loop, [send = direct->second](sim::Bytes report) { send({std::move(report)}); });
      continue;
    }
    model.pivexAnswers->attach(loop, [link](sim::Bytes report) {
      if (auto* l = link()) l->send(std::move(report));
    });
  }
  auto controls = std::make_unique<ControlInput>(loop, link, *receiver, models, directSenders);
  std::cout << "ready " << (kernelDevice ? std::string("uhid") : server->socketPath()) << std::endl;
  loop.run();
  controls.reset();
  stopper->cancel();
  hostServers.clear();
  directServers.clear();
  server.reset();
  kernelDevice.reset();
  return 0;
}
