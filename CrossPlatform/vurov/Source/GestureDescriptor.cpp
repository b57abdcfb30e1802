#include "CrossPlatform/vurov/Source/GestureDescriptor.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov::gestures {
namespace {

constexpr const char* kTag = "Feature6501Gestures";
constexpr const char* kReader = "bool vurov::Feature6501Gestures::read_descriptor(unsigned int)";

#define DESCRIPTOR_TRACE(level, ...)                                                     \
  do {                                                                                   \
    if (::vurov::runtime_log::enabled()) ::vurov::runtime_log::trace(kTag, (level), kReader, __VA_ARGS__); \
  } while (0)

constexpr Byte kContinuation = 0x00;
constexpr Byte kEndOfList = 0x01;
constexpr Byte kIdPrefix = 0x02;
constexpr Byte kExtraPrefix = 0x03;
constexpr Byte kGroupField = 0x04;

struct LayoutRange {
  GestureId first, last;
  uint32_t layout;
};
constexpr LayoutRange kLayouts[] = {
    {1, 1, kLayoutPosition},       {4, 4, kLayoutPosition},        {10, 10, kLayoutPosition},
    {90, 99, kLayoutFingerTracking},
    {20, 20, kLayoutTwoDeltas},    {30, 32, kLayoutTwoDeltas},     {40, 44, kLayoutTwoDeltas},
    {46, 46, kLayoutTwoDeltas},    {50, 54, kLayoutTwoDeltas},     {60, 63, kLayoutTwoDeltas},
    {70, 73, kLayoutTwoDeltas},    {10082, 10082, kLayoutTwoDeltas}, {10195, 10196, kLayoutTwoDeltas},
    {80, 80, kLayoutDeltaDistance}, {83, 83, kLayoutDeltaDistance},
    {87, 87, kLayoutDeltaAngle},
};

}  // namespace

uint32_t report_layout_of(GestureId id) {
  for (const LayoutRange& r : kLayouts) {
    if (id >= r.first && id <= r.last) return r.layout;
  }
  return kLayoutUndecoded;
}

GestureDescriptor::GestureDescriptor() : modifierStack_(1) {}

GestureDescriptor::PageEnd GestureDescriptor::addPage(const std::vector<Byte>& page) {
  for (size_t at = 0, fields = 0; fields < kFieldsPerPage; at += 2, ++fields) {
    if (!pending_) pending_.emplace();
    if (at >= page.size()) {
      DESCRIPTOR_TRACE(2, "end of report, descriptor has %d fields so far, continuing...", int(raw_.size()));
      return PageEnd::NextPage;
    }
    const Byte high = page[at];
    if (high == kEndOfList) {
      complete_ = true;
      modifierStack_.clear();
      DESCRIPTOR_TRACE(2, "end of list, complete descriptor has %d gestures and %d fields", int(table_.size()),
                       int(raw_.size()));
      return PageEnd::Complete;
    }
    if (high == kContinuation) {
      DESCRIPTOR_TRACE(2, "continuation ID, descriptor has %d fields so far, continuing...", int(raw_.size()));
      return PageEnd::NextPage;
    }
    if (at + 1 >= page.size()) {
      DESCRIPTOR_TRACE(1, "incomplete field starts with 0x%02x, only 0x00 or 0x01 allowed to be incomplete", high);
      return PageEnd::CutField;
    }
    const uint16_t field = static_cast<uint16_t>(high << 8 | page[at + 1]);
    raw_.push_back(field);
    interpret(field);
  }
  return PageEnd::NextPage;
}

void GestureDescriptor::interpret(uint16_t field) {
  GestureInfo& p = *pending_;
  const Byte high = static_cast<Byte>(field >> 8), low = static_cast<Byte>(field);
  switch (high >> 4) {
    case 0:
      if (high == kIdPrefix) {
        p.idPrefix = p.idPrefix << 8 | low;
      } else if (high == kExtraPrefix) {
        p.extraPrefix = p.extraPrefix << 8 | low;
      } else if (high == kGroupField) {
        processGroupField(low);
      }
      return;
    case 2:
    case 3: {
      const uint32_t size = high & 0x0F;
      const auto index = static_cast<uint32_t>(paramSizes_.size());
      paramSizes_.push_back(size);
      p.params.push_back({p.idPrefix << 8 | low, size, index, (high >> 4) == 3});
      p.idPrefix = 0;
      return;
    }
    case 4: {
      const uint32_t size = high & 0x0F;
      const auto index = static_cast<uint32_t>(specSizes_.size());
      specSizes_.push_back(size);
      p.specs.push_back({p.idPrefix << 8 | low, size, index});
      p.idPrefix = 0;
      return;
    }
    case 6:
    case 7: {
      const bool task = (high >> 4) == 7;
      p.taskActions.push_back({task, !task, p.idPrefix << 12 | (field & 0x0FFFu)});
      p.idPrefix = 0;
      return;
    }
    default:
      addGesture(p, high, low);
      saveGesture();
      return;
  }
}

void GestureDescriptor::addGesture(GestureInfo& p, Byte high, Byte low) {
  p.gestureId = p.idPrefix << 8 | low;
  p.idPrefix = 0;
  p.enableCapable = high & 0x01;
  p.divertCapable = high & 0x02;
  p.bit2Flag = high & 0x04;
  p.bit3Flag = high & 0x08;
  p.bit4Flag = high & 0x10;
  p.bit5Flag = high & 0x20;
  const auto index = static_cast<uint32_t>(table_.size());
  if (p.enableCapable) {
    p.enableIndex = static_cast<uint32_t>(enableMap_.size());
    enableMap_.push_back(index);
  }
  if (p.divertCapable) {
    p.divertIndex = static_cast<uint32_t>(divertMap_.size());
    divertMap_.push_back(index);
  }
  p.reportLayout = report_layout_of(p.gestureId);
}

void GestureDescriptor::saveGesture() {
  GestureInfo& p = *pending_;
  GestureInfo own;
  copyModifiers(own, p);
  clearModifiers(p);
  for (const GestureInfo& level : modifierStack_) copyModifiers(p, level);
  copyModifiers(p, own);
  table_.push_back(std::move(p));
  pending_.reset();
}

void GestureDescriptor::processGroupField(Byte code) {
  switch (code) {
    case 0:
      if (!modifierStack_.empty()) copyModifiers(modifierStack_.front(), *pending_);
      break;
    case 1:
      if (!modifierStack_.empty()) clearModifiers(modifierStack_.front());
      break;
    case 2:
      modifierStack_.push_back(*pending_);
      break;
    case 3:
      if (modifierStack_.size() > 1) modifierStack_.pop_back();
      break;
    default:
      break;
  }
  pending_.reset();
}

void GestureDescriptor::copyModifiers(GestureInfo& to, const GestureInfo& from) {
  to.specs.insert(to.specs.end(), from.specs.begin(), from.specs.end());
  to.params.insert(to.params.end(), from.params.begin(), from.params.end());
  to.taskActions.insert(to.taskActions.end(), from.taskActions.begin(), from.taskActions.end());
}

void GestureDescriptor::clearModifiers(GestureInfo& record) {
  record.specs.clear();
  record.params.clear();
  record.taskActions.clear();
}

}  // namespace vurov::gestures
