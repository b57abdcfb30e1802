#pragma once
// Error (10) and file-information (1030) packets whose XML records nest as deep, hold as
// many sibling elements or carry as many attributes as a test asks, written byte by byte
// (no packet class would write them), and a thread with a small stack to decode them on.

#include <pthread.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/DeviceTriple.h"
#include "CrossPlatform/travex/lib/orsolo/src/ErrorPacket.h"
#include "CrossPlatform/travex/lib/orsolo/src/FilePackets.h"
#include "CrossPlatform/travex/lib/orsolo/src/Packet.h"
#include "Platform/net/Buffer.h"

namespace corvane::orsolo::testing {

// A record `depth` elements deep (the root counting as one): the root's attributes as
// given, then `depth - 1` nested "Nest" elements.
inline std::string NestedRecord(const std::string& rootWithAttributes, const std::string& rootName, size_t depth) {
  std::string text = "<" + rootWithAttributes + ">";
  text.reserve(text.size() + 13 * depth);
  for (size_t i = 1; i < depth; ++i) text += "<Nest>";
  for (size_t i = 1; i < depth; ++i) text += "</Nest>";
  return text + "</" + rootName + ">";
}

// A record of `elements` elements one level deep: the root, then `elements - 1` empty "N"
// children side by side.
inline std::string WideRecord(const std::string& rootWithAttributes, const std::string& rootName, size_t elements) {
  std::string text = "<" + rootWithAttributes + ">";
  text.reserve(text.size() + 4 * elements + rootName.size() + 3);
  for (size_t i = 1; i < elements; ++i) text += "<N/>";
  return text + "</" + rootName + ">";
}

// `count` more attributes after the ones given: " A1 = \"1\"", " A2 = \"1\"", ...
inline std::string WithAttributes(const std::string& nameWithAttributes, size_t count) {
  std::string text = nameWithAttributes;
  text.reserve(text.size() + 16 * count);
  for (size_t i = 1; i <= count; ++i) text += " A" + std::to_string(i) + " = \"1\"";
  return text;
}

inline constexpr const char* kErrorRoot = "Exception ErrorCode = \"7\" Message = \"deep\"";
inline constexpr const char* kEntryRoot =
    "Entry Type = \"file\" Name = \"deep\" LastStatusDate = \"1\" LastAccessedDate = \"2\" LastModifiedDate = \"3\" "
    "Size = \"4\" Mode = \"420\"";

inline std::string DeepErrorXml(size_t depth) { return NestedRecord(kErrorRoot, "Exception", depth); }
inline std::string DeepEntryXml(size_t depth) { return NestedRecord(kEntryRoot, "Entry", depth); }
inline std::string WideErrorXml(size_t elements) { return WideRecord(kErrorRoot, "Exception", elements); }
inline std::string WideEntryXml(size_t elements) { return WideRecord(kEntryRoot, "Entry", elements); }
// A root carrying `extra` attributes beyond its own, and no children; `compact`: each of
// them five bytes, ` a=""` (the parser takes a name twice).
inline std::string AttributedRecord(const std::string& root, size_t extra, bool compact) {
  if (!compact) return "<" + WithAttributes(root, extra) + "/>";
  std::string text = "<" + root;
  text.reserve(text.size() + 5 * extra + 2);
  for (size_t i = 0; i < extra; ++i) text += " a=\"\"";
  return text + "/>";
}
inline std::string AttributedErrorXml(size_t extra, bool compact = false) {
  return AttributedRecord(kErrorRoot, extra, compact);
}
inline std::string AttributedEntryXml(size_t extra, bool compact = false) {
  return AttributedRecord(kEntryRoot, extra, compact);
}

// A packet of `id` whose body (after the version word) is the given bytes.
class RawBodyPacket final : public Packet {
 public:
  RawBodyPacket(uint32_t id, net::Buffer body) : id_(id), body_(std::move(body)) {}
  uint32_t GetId() const override { return id_; }
  uint32_t GetSize() const override { return static_cast<uint32_t>(body_.GetDataAvailableForReading()); }
  void Read(net::Buffer&, uint32_t) override {}
  void Write(net::Buffer& buffer) const override { buffer.WriteBytes(body_.Readable()); }

 private:
  uint32_t id_;
  net::Buffer body_;
};

// The error packet (10) of `device` carrying `xml`, or the file information (1030) of
// "/deep" carrying it.
inline RawBodyPacket DeepPacket(uint32_t id, const DeviceTriple& device, const std::string& xml) {
  net::Buffer body(4 + DeviceTriple::kSize + 8 + xml.size() + 16);
  if (id == ErrorPacket::kId) {
    device.Write(body);
  } else {
    body.WriteString("/deep");
  }
  body.WriteString(xml);
  return RawBodyPacket(id, std::move(body));
}

// Runs `work` on a thread with a stack of `stackBytes` and waits for it.
inline void RunOnSmallStack(size_t stackBytes, std::function<void()> work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stackBytes);
  pthread_t thread;
  auto entry = [](void* argument) -> void* {
    (*static_cast<std::function<void()>*>(argument))();
    return nullptr;
  };
  if (pthread_create(&thread, &attributes, entry, &work) != 0) {
    pthread_attr_destroy(&attributes);
    throw std::runtime_error("no thread with a small stack");
  }
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

}  // namespace corvane::orsolo::testing
