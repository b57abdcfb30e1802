#include "Simulator/GesturesFeature.h"

namespace sim {

namespace {

constexpr uint8_t kEndOfList = 0x01;
constexpr uint8_t kEndOfEntries = 0xFF;

// Reads (function 1, 3) or writes (2, 4) a bit field as the request names it.
Answer bitField(std::vector<uint8_t>& field, const FunctionCall& c, bool write) {
  const size_t offset = c.param(0), count = c.param(1);
  Bytes answer;
  for (size_t k = 0; k < count; ++k) {
    if (offset + k >= field.size()) return vextor::Error::InvalidArgument;
    if (write) {
      const uint8_t mask = c.param(2 + 2 * k), value = c.param(3 + 2 * k);
      field[offset + k] = static_cast<uint8_t>((field[offset + k] & ~mask) | (value & mask));
    } else {
      answer.push_back(field[offset + k]);
    }
  }
  if (write) return Bytes(c.params.begin(), c.params.end());
  return answer;
}

Answer listed(const std::vector<Bytes>& list, size_t index) {
  if (index >= list.size()) return vextor::Error::InvalidArgument;
  return list[index];
}

}  // namespace

VextorFeature gesturesFeature(std::shared_ptr<Guarded<GesturesState>> state) {
  VextorFeature feature{kFeatureGestures, 0, 0, {}};
  auto& f = feature.functions;
  f[0] = [state](const FunctionCall& c) -> Answer {
    return state->change([&](GesturesState& s) -> Answer {
      ++s.descriptorRequests;
      const size_t first = static_cast<size_t>(c.param(0) << 8 | c.param(1));
      Bytes page;
      for (size_t i = first; i < first + s.pageFields && i < s.descriptor.size(); ++i) {
        page.push_back(static_cast<uint8_t>(s.descriptor[i] >> 8));
        page.push_back(static_cast<uint8_t>(s.descriptor[i]));
      }
      const bool endsHere = first + s.pageFields > s.descriptor.size();
      if (endsHere && s.endMarker) page.insert(page.end(), {kEndOfList, 0});
      return page;
    });
  };
  f[1] = [state](const FunctionCall& c) -> Answer {
    return state->change([&](GesturesState& s) { return bitField(s.enableBits, c, false); });
  };
  f[2] = [state](const FunctionCall& c) -> Answer {
    return state->change([&](GesturesState& s) { return bitField(s.enableBits, c, true); });
  };
  f[3] = [state](const FunctionCall& c) -> Answer {
    return state->change([&](GesturesState& s) { return bitField(s.divertBits, c, false); });
  };
  f[4] = [state](const FunctionCall& c) -> Answer {
    return state->change([&](GesturesState& s) { return bitField(s.divertBits, c, true); });
  };
  f[5] = [state](const FunctionCall& c) -> Answer { return listed(state->get().specs, c.param(0)); };
  f[6] = [state](const FunctionCall& c) -> Answer { return listed(state->get().paramDefaults, c.param(0)); };
  f[7] = [state](const FunctionCall& c) -> Answer { return listed(state->get().params, c.param(0)); };
  f[8] = [state](const FunctionCall& c) -> Answer {
    return state->change([&](GesturesState& s) -> Answer {
      for (size_t i = 0; i < c.params.size() && c.param(i) != kEndOfEntries;) {
        const size_t index = c.param(i);
        if (index >= s.params.size()) return vextor::Error::InvalidArgument;
        Bytes& value = s.params[index];
        for (size_t b = 0; b < value.size(); ++b) value[b] = c.param(i + 1 + b);
        i += 1 + value.size();
      }
      return Bytes(c.params.begin(), c.params.end());
    });
  };
  return feature;
}

void GesturePacket::bit(unsigned b) {
  if (length_ % 8 == 0) data_.push_back(0);
  if (b) data_.back() = static_cast<uint8_t>(data_.back() | 0x80 >> (length_ % 8));
  ++length_;
}

GesturePacket& GesturePacket::bits(int64_t value, unsigned width) {
  for (unsigned i = width; i > 0; --i) bit(static_cast<unsigned>((static_cast<uint64_t>(value) >> (i - 1)) & 1));
  return *this;
}

GesturePacket& GesturePacket::variable(int64_t value, bool isSigned) {
  uint64_t v = isSigned ? (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63)
                        : static_cast<uint64_t>(value);
  do {
    const uint64_t group = v & 7;
    v >>= 3;
    bits(static_cast<int64_t>(group | (v ? 8 : 0)), 4);
  } while (v);
  return *this;
}

Bytes GesturePacket::bytes() const {
  Bytes out{static_cast<uint8_t>(type_ << 4 | (data_.size() & 0x0F))};
  out.insert(out.end(), data_.begin(), data_.end());
  return out;
}

Bytes gestureNotification(const std::vector<GesturePacket>& packets) {
  Bytes out;
  for (const auto& p : packets) {
    const Bytes b = p.bytes();
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

}  // namespace sim
