#include "CorvBrivelDriver/host/DriverHostMessages.h"

#include <algorithm>

namespace driverhost {

using driverclient::readLE;
using driverclient::writeLE;

namespace {

void put(std::vector<uint8_t>& out, size_t width, uint64_t value) {
  const size_t at = out.size();
  out.resize(at + width);
  writeLE(out, at, width, value);
}

void putHeader(std::vector<uint8_t>& out, Kind kind, uint32_t sequence) {
  put(out, 1, static_cast<uint8_t>(kind));
  put(out, 1, kFormat);
  put(out, 2, 0);
  put(out, 4, sequence);
}

std::optional<Message> fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<uint8_t>> encode(const Message& message) {
  std::vector<uint8_t> out;
  if (const auto* call = std::get_if<Call>(&message)) {
    if (call->scalars.size() > kMaxScalars || call->structure.size() > kMaxStructure) return std::nullopt;
    putHeader(out, Kind::kCall, call->sequence);
    put(out, 4, call->selector);
    put(out, 2, call->scalars.size());
    put(out, 2, call->structure.size());
    for (uint64_t s : call->scalars) put(out, 8, s);
    out.insert(out.end(), call->structure.begin(), call->structure.end());
  } else if (const auto* reply = std::get_if<Reply>(&message)) {
    if (reply->scalars.size() > kMaxScalars) return std::nullopt;
    putHeader(out, Kind::kReply, reply->sequence);
    put(out, 4, static_cast<uint32_t>(reply->result));
    put(out, 2, reply->scalars.size());
    put(out, 2, 0);
    for (uint64_t s : reply->scalars) put(out, 8, s);
  } else {
    const auto& record = std::get<RecordMessage>(message);
    putHeader(out, Kind::kRecord, 0);
    out.insert(out.end(), record.record.begin(), record.record.end());
  }
  return out;
}

std::optional<Message> decode(std::span<const uint8_t> packet, std::string* error) {
  if (packet.size() < kHeaderSize) return fail(error, "shorter than a message header");
  if (packet[1] != kFormat) return fail(error, "unknown message format");
  const uint32_t sequence = static_cast<uint32_t>(readLE(packet, 4, 4));
  const auto body = packet.subspan(kHeaderSize);
  switch (static_cast<Kind>(packet[0])) {
    case Kind::kCall: {
      if (body.size() < 8) return fail(error, "call shorter than its fixed fields");
      const size_t scalars = readLE(body, 4, 2);
      const size_t structure = readLE(body, 6, 2);
      if (scalars > kMaxScalars || structure > kMaxStructure) return fail(error, "call counts above the limits");
      if (body.size() != 8 + 8 * scalars + structure) return fail(error, "call length does not match its counts");
      Call call;
      call.sequence = sequence;
      call.selector = static_cast<uint32_t>(readLE(body, 0, 4));
      for (size_t i = 0; i < scalars; ++i) call.scalars.push_back(readLE(body, 8 + 8 * i, 8));
      const auto bytes = body.subspan(8 + 8 * scalars);
      call.structure.assign(bytes.begin(), bytes.end());
      return call;
    }
    case Kind::kReply: {
      if (body.size() < 8) return fail(error, "reply shorter than its fixed fields");
      const size_t scalars = readLE(body, 4, 2);
      if (scalars > kMaxScalars) return fail(error, "reply counts above the limits");
      if (body.size() != 8 + 8 * scalars) return fail(error, "reply length does not match its counts");
      Reply reply;
      reply.sequence = sequence;
      reply.result = static_cast<int32_t>(readLE(body, 0, 4));
      for (size_t i = 0; i < scalars; ++i) reply.scalars.push_back(readLE(body, 8 + 8 * i, 8));
      return reply;
    }
    case Kind::kRecord: {
      if (body.size() != driverclient::kRecordSize) return fail(error, "record message is not one record long");
      RecordMessage record;
      std::copy(body.begin(), body.end(), record.record.begin());
      return record;
    }
  }
  return fail(error, "unknown message kind");
}

std::string socketName(std::string_view driverName, std::string_view hidId) {
  std::string name(driverName);
  name += '.';
  name += hidId;
  name += kSocketSuffix;
  return name;
}

std::optional<SocketIdentity> parseSocketName(std::string_view fileName) {
  if (fileName.size() <= kSocketSuffix.size() || !fileName.ends_with(kSocketSuffix)) return std::nullopt;
  fileName.remove_suffix(kSocketSuffix.size());
  const size_t dot = fileName.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot + 1 == fileName.size()) return std::nullopt;
  return SocketIdentity{std::string(fileName.substr(0, dot)), std::string(fileName.substr(dot + 1))};
}

}  // namespace driverhost
