/*
 * Walks a HID report descriptor item by item and sums up what it declares. A Parser lives for one
 * descriptor: run decodes each item and hands it to main, globalItem or local, which update the
 * running state, and summarise turns the bit totals into bytes once run has succeeded. Global
 * items stay in force until changed, a usage only until the next main item. The first failure ends
 * the parse and leaves a message.
 */
#include "Platform/hid/ReportDescriptor.h"

#include <algorithm>
#include <array>
#include <map>

namespace hid {
namespace {

enum ItemType : uint8_t { kMain = 0, kGlobal = 1, kLocal = 2, kReserved = 3 };

enum MainTag : uint8_t { kInput = 0x8, kOutput = 0x9, kCollection = 0xA, kFeature = 0xB, kEndCollection = 0xC };
enum GlobalTag : uint8_t { kUsagePage = 0x0, kReportSize = 0x7, kReportId = 0x8, kReportCount = 0x9, kPush = 0xA, kPop = 0xB };
enum LocalTag : uint8_t { kUsage = 0x0 };

constexpr uint8_t kLongItemPrefix = 0xFE;
constexpr size_t kMaxCollectionDepth = 64;
constexpr size_t kMaxGlobalStack = 32;

struct GlobalState {
  uint32_t usagePage = 0;
  uint32_t reportSize = 0;  // bits per field
  uint32_t reportCount = 0;
  uint32_t reportId = 0;
};

// The values index the per-report totals and the maxima in summarise, so all of them must keep
// this order.
enum ReportKind { kInputReport = 0, kOutputReport = 1, kFeatureReport = 2 };

struct Parser {
  GlobalState global;
  std::vector<GlobalState> stack;
  std::optional<uint32_t> firstUsage;  // local: first usage of the next main item, extended form
  size_t depth = 0;
  bool numbered = false;
  std::map<uint32_t, std::array<uint64_t, 3>> bitsByReport;  // report id -> bits per kind
  ReportDescriptorSummary out;
  std::string error;

  bool fail(std::string message) {
    error = std::move(message);
    return false;
  }

  // Adds one main item's fields to the current report's total for its kind; several items under
  // one id add up. A size of 8 bits and a count of 19 add 152 bits.
  bool addFields(ReportKind kind) {
    // Widened before multiplying, since size and count can each fill 32 bits. The product plus a
    // total already within the limit still fits 64 bits.
    uint64_t bits = uint64_t{global.reportSize} * global.reportCount;
    uint64_t& total = bitsByReport[global.reportId][kind];
    total += bits;
    if (total > uint64_t{kMaxReportBytes} * 8) return fail("report larger than " + std::to_string(kMaxReportBytes) + " bytes");
    return true;
  }

  // The item's data is not looked at, so constant padding counts towards the report size and
  // collections of each type are treated alike.
  bool main(uint8_t tag, uint32_t data) {
    switch (tag) {
      case kInput:
        if (!addFields(kInputReport)) return false;
        break;
      case kOutput:
        if (!addFields(kOutputReport)) return false;
        break;
      case kFeature:
        if (!addFields(kFeatureReport)) return false;
        break;
      case kCollection:
        (void)data;
        // Only an outermost collection gives a usage pair; with no usage item before it, the pair
        // has the current page and usage 0.
        if (depth == 0) {
          UsagePair pair{global.usagePage, 0};
          if (firstUsage) {
            pair.usagePage = *firstUsage >> 16;
            pair.usage = *firstUsage & 0xFFFF;
          }
          out.topLevelUsages.push_back(pair);
        }
        if (++depth > kMaxCollectionDepth) return fail("collections nested too deep");
        break;
      case kEndCollection:
        if (depth == 0) return fail("end collection without collection");
        --depth;
        break;
      default:
        break;  // reserved main items carry nothing we read
    }
    // Local items describe one main item only; if kept, this usage would be taken for the next
    // collection's.
    firstUsage.reset();
    return true;
  }

  bool globalItem(uint8_t tag, uint32_t data, size_t size) {
    switch (tag) {
      case kUsagePage:
        global.usagePage = data & 0xFFFF;
        break;
      case kReportSize:
        global.reportSize = data;
        break;
      case kReportCount:
        global.reportCount = data;
        break;
      case kReportId:
        if (size == 0 || data == 0 || data > 0xFF) return fail("invalid report id " + std::to_string(data));
        global.reportId = data;
        numbered = true;
        break;
      case kPush:
        if (stack.size() >= kMaxGlobalStack) return fail("global stack overflow");
        stack.push_back(global);
        break;
      case kPop:
        if (stack.empty()) return fail("pop without push");
        global = stack.back();
        stack.pop_back();
        break;
      default:
        break;  // logical and physical ranges, units: not needed
    }
    return true;
  }

  void local(uint8_t tag, uint32_t data, size_t size) {
    if (tag != kUsage || firstUsage) return;
    // A four-byte usage carries its own page in the high half.
    firstUsage = size == 4 ? data : ((global.usagePage << 16) | (data & 0xFFFF));
  }

  bool run(std::span<const uint8_t> bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      uint8_t prefix = bytes[i++];
      if (prefix == kLongItemPrefix) {
        if (i + 2 > bytes.size()) return fail("truncated long item");
        size_t dataSize = bytes[i];
        i += 2;
        if (dataSize > bytes.size() - i) return fail("truncated long item");
        i += dataSize;
        continue;
      }
      size_t size = prefix & 0x3;
      // The two size bits stand for 0, 1, 2 or 4 data bytes. Prefix 0x75 has size 1, type 1
      // (global) and tag 7, the report size.
      if (size == 3) size = 4;
      if (size > bytes.size() - i) return fail("truncated item at offset " + std::to_string(i - 1));
      uint32_t data = 0;
      for (size_t k = 0; k < size; ++k) data |= uint32_t{bytes[i + k]} << (8 * k);
      i += size;
      auto type = static_cast<ItemType>((prefix >> 2) & 0x3);
      uint8_t tag = prefix >> 4;
      switch (type) {
        case kMain:
          if (!main(tag, data)) return false;
          break;
        case kGlobal:
          if (!globalItem(tag, data, size)) return false;
          break;
        case kLocal:
          local(tag, data, size);
          break;
        case kReserved:
          break;
      }
    }
    if (depth != 0) return fail("unbalanced collections");
    return true;
  }

  void summarise() {
    out.maxInputReportSize = out.maxOutputReportSize = out.maxFeatureReportSize = 0;
    uint32_t* maxima[3] = {&out.maxInputReportSize, &out.maxOutputReportSize, &out.maxFeatureReportSize};
    // The map's order makes the ids ascending and distinct. An id with no field after it has no
    // entry and is not listed.
    for (const auto& [id, bits] : bitsByReport) {
      if (numbered && id != 0) out.reportIds.push_back(static_cast<uint8_t>(id));
      for (int kind = 0; kind < 3; ++kind) {
        // Without this, a kind the report lacks would count as one byte in a numbered descriptor.
        if (bits[kind] == 0) continue;
        // Rounds up to whole bytes, then adds the id byte: 12 bits give 2, or 3 when numbered.
        auto bytes = static_cast<uint32_t>((bits[kind] + 7) / 8) + (numbered ? 1 : 0);
        *maxima[kind] = std::max(*maxima[kind], bytes);
      }
    }
  }
};

}  // namespace

// Sets its own page, id, size and count, so it does not depend on the items before it; these
// globals stay in force for what is appended later. With payload 6 the parser finds a report of 7
// bytes each way, id included.
void appendVendorCollection(std::vector<uint8_t>& descriptor, uint8_t usage, uint8_t reportId, uint8_t payload) {
  const uint8_t items[] = {
      0x06, 0x00, 0xFF,  // Usage Page (0xFF00)
      0x09, usage,       // Usage
      0xA1, 0x01,        // Collection (Application)
      0x85, reportId,    //   Report ID
      0x75, 0x08,        //   Report Size (8)
      0x95, payload,     //   Report Count
      0x15, 0x00,        //   Logical Minimum (0)
      0x26, 0xFF, 0x00,  //   Logical Maximum (255)
      0x09, usage,       //   Usage
      0x81, 0x00,        //   Input (Data, Array)
      0x09, usage,       //   Usage
      0x91, 0x00,        //   Output (Data, Array)
      0xC0,              // End Collection
  };
  descriptor.insert(descriptor.end(), std::begin(items), std::end(items));
}

// An empty descriptor parses to an empty summary; error is written on failure only.
std::optional<ReportDescriptorSummary> parseReportDescriptor(std::span<const uint8_t> bytes, std::string* error) {
  Parser p;
  if (!p.run(bytes)) {
    if (error) *error = p.error;
    return std::nullopt;
  }
  p.summarise();
  return std::move(p.out);
}

}  // namespace hid
