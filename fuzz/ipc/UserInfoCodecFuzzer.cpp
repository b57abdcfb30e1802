// The user info of a notification as another process sends it: the input describes a
// Posted signal's body (a tree of D-Bus types and their values, any of them), which is
// built and read back as the center reads it. Reading never crashes nor reads outside the
// message, and what reads writes back to a message that reads to the same value.
//
// Messages are built on a connection to a private bus started once; none is ever sent.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sdbus-c++/sdbus-c++.h>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Platform/ipc/BusNames.h"
#include "Platform/ipc/UserInfoCodec.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace {

constexpr int kMaxDepth = 24;
constexpr int kMaxElements = 6;

// Reads the input a byte at a time; zeros once it is used up.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  template <typename T>
  T number() {
    T value{};
    auto* bytes = reinterpret_cast<uint8_t*>(&value);
    for (size_t i = 0; i < sizeof value; ++i) bytes[i] = byte();
    return value;
  }
  // Up to 255 bytes, any of them (the bus library refuses what is not UTF-8).
  std::string text() {
    std::string out(byte(), '\0');
    for (char& c : out) c = static_cast<char>(byte());
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

std::string singleType(Input& in, int depth) {
  static const char* const kBasic[] = {"s", "o", "g", "x", "t", "i", "u", "n", "q", "y", "d", "b"};
  const unsigned choice = in.byte() % 20;
  if (choice < 12) return kBasic[choice];
  if (depth >= kMaxDepth) return "s";
  switch (choice) {
    case 12:
    case 13:
      return "v";
    case 14:
      return "a" + singleType(in, depth + 1);
    case 15:
    case 16: {
      static const char* const kKeys[] = {"s", "s", "o", "x", "y"};
      return std::string("a{") + kKeys[in.byte() % 5] + singleType(in, depth + 1) + "}";
    }
    case 17:
      return "(sd)";
    case 18:
      return "(" + singleType(in, depth + 1) + singleType(in, depth + 1) + ")";
    default:
      return "ay";
  }
}

// The length of the complete type at the start of `signature`.
size_t typeLength(std::string_view signature) {
  if (signature.empty()) throw std::invalid_argument("empty signature");
  if (signature[0] == 'a') return 1 + typeLength(signature.substr(1));
  if (signature[0] == '(' || signature[0] == '{') {
    size_t at = 1;
    while (at < signature.size() && signature[at] != ')' && signature[at] != '}') at += typeLength(signature.substr(at));
    return at + 1;
  }
  return 1;
}

void append(sdbus::Message& message, Input& in, std::string_view type, int depth) {
  static const char* const kPaths[] = {"/", "/a", "/com/corvane/x_1"};
  static const char* const kSignatures[] = {"", "s", "a{sv}", "(sd)"};
  switch (type[0]) {
    case 's': message << in.text(); break;
    case 'o': message << sdbus::ObjectPath(kPaths[in.byte() % 3]); break;
    case 'g': message << sdbus::Signature(kSignatures[in.byte() % 4]); break;
    case 'x': message << in.number<int64_t>(); break;
    case 't': message << in.number<uint64_t>(); break;
    case 'i': message << in.number<int32_t>(); break;
    case 'u': message << in.number<uint32_t>(); break;
    case 'n': message << in.number<int16_t>(); break;
    case 'q': message << in.number<uint16_t>(); break;
    case 'y': message << in.byte(); break;
    case 'd': message << in.number<double>(); break;
    case 'b': message << ((in.byte() & 1) != 0); break;
    case 'v': {
      const std::string inner = singleType(in, depth + 1);
      message.openVariant(inner);
      append(message, in, inner, depth + 1);
      message.closeVariant();
      break;
    }
    case 'a': {
      const std::string_view element = type.substr(1);
      message.openContainer(std::string(element));
      const int count = in.byte() % (kMaxElements + 1);
      for (int i = 0; i < count; ++i) {
        if (element[0] == '{') {
          const std::string_view inside = element.substr(1, element.size() - 2);
          message.openDictEntry(std::string(inside));
          append(message, in, inside.substr(0, 1), depth + 1);
          append(message, in, inside.substr(1), depth + 1);
          message.closeDictEntry();
        } else {
          append(message, in, element, depth + 1);
        }
      }
      message.closeContainer();
      break;
    }
    case '(': {
      const std::string_view inside = type.substr(1, type.size() - 2);
      message.openStruct(std::string(inside));
      for (size_t at = 0; at < inside.size();) {
        const size_t length = typeLength(inside.substr(at));
        append(message, in, inside.substr(at, length), depth + 1);
        at += length;
      }
      message.closeStruct();
      break;
    }
    default: throw std::invalid_argument("unexpected type");
  }
}

// A private bus for the whole run; it ends with the fuzzer.
class PrivateBus {
 public:
  PrivateBus() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
    std::string print = "--print-address=" + std::to_string(fds[1]);
    char* argv[] = {const_cast<char*>("/usr/bin/dbus-daemon"), const_cast<char*>("--session"),
                    const_cast<char*>("--nofork"), const_cast<char*>("--nopidfile"), print.data(), nullptr};
    const pid_t child = corv::testing::forkTied();
    if (child == 0) {
      ::fcntl(fds[1], F_SETFD, 0);
      ::execve(argv[0], argv, environ);
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string address;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') address += c;
    ::close(fds[0]);
    if (address.empty()) {
      std::fprintf(stderr, "the user-info fuzzer needs /usr/bin/dbus-daemon\n");
      std::abort();
    }
    connection_ = sdbus::createSessionBusConnectionWithAddress(address);
    object_ = sdbus::createObject(*connection_, ipc::bus::kPath);
  }
  sdbus::Signal signal() { return object_->createSignal(ipc::bus::kInterface, ipc::bus::kSignal); }

 private:
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<sdbus::IObject> object_;
};

PrivateBus& bus() {
  static PrivateBus* instance = new PrivateBus;
  return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  auto signal = bus().signal();
  try {
    signal << std::string("com.corvane.fuzz") << std::string("object");
    // Mostly the a{sv} a user info is; sometimes any other type in its place.
    const std::string type = (in.byte() & 7) != 0 ? std::string("a{sv}") : singleType(in, 0);
    append(signal, in, type, 0);
    signal.seal();
  } catch (const sdbus::Error&) {
    return 0;  // the bus library refused to build it (text that is not UTF-8, ...)
  } catch (const std::invalid_argument&) {
    return 0;
  }
  signal.rewind(true);
  std::string name, object;
  signal >> name >> object;
  plist::Dictionary userInfo;
  try {
    userInfo = ipc::UserInfoCodec::read(signal);
  } catch (const ipc::UserInfoCodecError&) {
    return 0;
  } catch (const sdbus::Error&) {
    return 0;
  }
  try {
    ipc::UserInfoCodec::validate(userInfo);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  auto again = bus().signal();
  ipc::UserInfoCodec::write(again, userInfo);
  again.seal();
  again.rewind(true);
  if (ipc::UserInfoCodec::read(again) != userInfo) __builtin_trap();
  return 0;
}
