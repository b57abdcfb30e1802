#pragma once
// The gesture descriptor of the gesture feature (0x6501) and the gesture table it builds.
//
// The descriptor is a list of 16-bit fields (high byte H, low byte L) read in pages of at
// most eight. H = 0x00 ends a page early (continuation), H = 0x01 ends the list. The others
// by type (H >> 4):
//   0  H 0x02 id prefix (prefix = prefix << 8 | L), 0x03 extra prefix, 0x04 group field L,
//      0x05-0x0F nothing
//   2, 3  parameter of H & 0x0F bytes, id prefix << 8 | L
//   4  spec of H & 0x0F bytes, id prefix << 8 | L
//   6, 7  action, task entry, id prefix << 12 | (field & 0x0FFF)
//   1, 5, 8-15  a gesture, id prefix << 8 | L, bits 0-5 of H its flags (0 enable-capable,
//      1 divert-capable); it ends the record
// Modifiers (specs, parameters, entries) declared since the last gesture belong to
// the next gesture, unless a group field makes them a level: 0 adds them to the base level
// (every later gesture), 1 empties the base level, 2 opens a level, 3 closes the top one.
// A gesture's lists are the base level's, each open level's from the bottom up, then its own.
//
// Not thread-safe: the owner guards it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "CrossPlatform/vurov/Source/GestureTable.h"

namespace vurov::gestures {

class GestureDescriptor {
 public:
  static constexpr size_t kFieldsPerPage = 8;
  static constexpr size_t kFieldLimit = 1000;

  enum class PageEnd {
    NextPage,  // the page ended without the end of the list: ask for the next one
    Complete,  // the end-of-list marker
    CutField,  // the page ended in half a field that is no marker
  };

  GestureDescriptor();

  // Interprets one page (the answer's payload, at most eight fields).
  PageEnd addPage(const std::vector<Byte>& page);

  bool complete() const { return complete_; }
  size_t fieldCount() const { return raw_.size(); }
  const std::vector<uint16_t>& raw() const { return raw_; }
  std::vector<GestureInfo>& table() { return table_; }
  const std::vector<GestureInfo>& table() const { return table_; }
  // Gesture index by enable bit position and by divert index.
  const std::vector<uint32_t>& enableMap() const { return enableMap_; }
  const std::vector<uint32_t>& divertMap() const { return divertMap_; }
  // Declared value lengths by spec and parameter index.
  const std::vector<uint32_t>& specSizes() const { return specSizes_; }
  const std::vector<uint32_t>& paramSizes() const { return paramSizes_; }

 private:
  void interpret(uint16_t field);
  void addGesture(GestureInfo& record, Byte high, Byte low);
  void saveGesture();
  void processGroupField(Byte code);
  static void copyModifiers(GestureInfo& to, const GestureInfo& from);
  static void clearModifiers(GestureInfo& record);

  std::vector<uint16_t> raw_;
  std::vector<GestureInfo> table_;
  std::optional<GestureInfo> pending_;
  std::vector<GestureInfo> modifierStack_;
  bool complete_ = false;
  std::vector<uint32_t> specSizes_;
  std::vector<uint32_t> paramSizes_;
  std::vector<uint32_t> enableMap_;
  std::vector<uint32_t> divertMap_;
};

}  // namespace vurov::gestures
