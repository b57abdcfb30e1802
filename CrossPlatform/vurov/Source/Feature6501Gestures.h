#pragma once
// Gestures (0x6501): the gesture table that the device's descriptor builds (read lazily,
// page by page), each gesture's enable and divert bits, its specs and parameters,
// groups that collect reads and writes of several gestures until they are closed, and the
// events of diverted gestures.
//
//   function 0  descriptor page(first field index (2)) -> up to eight fields  (cached)
//   function 1  read enable bits(byte offset, count 1, mask)     -> the bits of that byte
//   function 2  write enable bits(byte offset, count 1, mask, value bits)
//   function 3  read divert bits, function 4 write divert bits: as 1 and 2
//   function 5  read spec(index, 0xFF)      -> the value              (cached)
//   function 6  read parameter default(index, 0xFF)  -> the value              (cached)
//   function 7  read parameter(index, 0xFF)          -> the value
//   function 8  write parameter(index, value, 0xFF)
// Bit position p (a gesture's enable index or divert index) is bit p & 7 of byte p >> 3.
// Values are fitted to the length the descriptor declared for their index.
//
// Specs the feature reads itself when a gesture is first diverted: 1 the width of
// the divert index in event packets, 2 the widths of the gesture's event values, 3 the
// period unit in microseconds (big-endian 16-bit; non-zero: events begin with a period).
//
// The gesture table, its maps and the event widths are guarded by one mutex, never held
// across a device exchange: the report thread that decodes events also delivers the
// answers that a reader waits for.

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/GestureDescriptor.h"
#include "CrossPlatform/vurov/Source/GestureEventDecoding.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature6501Gestures {
 public:
  using GestureId = gestures::GestureId;
  using EventType = gestures::EventType;
  using SpecInfo = gestures::SpecInfo;
  using ParamInfo = gestures::ParamInfo;
  using TaskActionInfo = gestures::TaskActionInfo;
  using GestureInfo = gestures::GestureInfo;

  class GestureReport {
   public:
    virtual ~GestureReport() = default;
    virtual void OnGesture(unsigned int /*gestureIndex*/, GestureId, EventType) {}
    virtual void OnGestureTriggerXY(unsigned int /*gestureIndex*/, GestureId, EventType, int /*x*/, int /*y*/) {}
    virtual void OnGestureDxDy(unsigned int /*gestureIndex*/, GestureId, EventType, int /*period*/, int /*dx*/,
                               int /*dy*/, int /*dist*/, int /*angle*/) {}
    virtual void OnGestureFingerStart(unsigned int /*gestureIndex*/, GestureId, EventType, int /*x*/, int /*y*/,
                                      int /*w*/, int /*h*/) {}
    virtual void OnGestureFingerProgress(unsigned int /*gestureIndex*/, GestureId, EventType, int /*period*/,
                                         int /*dX*/, int /*dY*/, int /*dW*/, int /*dH*/) {}
    virtual void OnGestureUnknown(unsigned int /*gestureIndex*/, GestureId, EventType, std::vector<Byte> /*data*/) {}
    virtual void OnGestureEnabled(unsigned int /*swid*/, unsigned int /*gestureIndex*/, bool /*enabled*/) {}
    virtual void OnGestureDiverted(unsigned int /*swid*/, unsigned int /*gestureIndex*/, bool /*diverted*/) {}
    virtual void OnParamChange(unsigned int /*swid*/, unsigned int /*paramIndex*/, std::vector<Byte> /*value*/) {}
  };

  // Group 0 acts at once; another group only records writes until GroupClose.
  virtual bool GetRawDescriptor(unsigned int fieldIndex, unsigned int* value) = 0;
  virtual bool GetGestureInfo(unsigned int gestureIndex, GestureInfo* info) = 0;
  virtual bool IsEnabled(unsigned int gestureIndex, bool* enabled, unsigned int group = 0) = 0;
  virtual bool Enable(unsigned int gestureIndex, bool enable, unsigned int group = 0) = 0;
  virtual bool IsDiverted(unsigned int gestureIndex, bool* diverted, unsigned int group = 0) = 0;
  virtual bool Divert(unsigned int gestureIndex, bool divert, unsigned int group = 0) = 0;
  virtual bool GetSpec(unsigned int specIndex, std::vector<Byte>* value, unsigned int group = 0) = 0;
  virtual bool ParamDefault(unsigned int paramIndex, std::vector<Byte>* value, unsigned int group = 0) = 0;
  virtual bool GetParam(unsigned int paramIndex, std::vector<Byte>* value, unsigned int group = 0) = 0;
  virtual bool SetParam(unsigned int paramIndex, const std::vector<Byte>& value, unsigned int group = 0) = 0;
  virtual unsigned int GroupOpen() = 0;
  virtual bool GroupIsEnabled(unsigned int group, const std::vector<int>& gestureIndexes) = 0;
  virtual bool GroupIsDiverted(unsigned int group, const std::vector<int>& gestureIndexes) = 0;
  virtual bool GroupGetSpec(unsigned int group, const std::vector<int>& specIndexes) = 0;
  virtual bool GroupParamDefault(unsigned int group, const std::vector<int>& paramIndexes) = 0;
  virtual bool GroupGetParam(unsigned int group, const std::vector<int>& paramIndexes) = 0;
  virtual bool GroupClose(unsigned int group) = 0;
  virtual ~IIFeature6501Gestures() = default;
};

class IFeature6501Gestures : public IIFeature6501Gestures, public Producer<IIFeature6501Gestures::GestureReport> {};

class Feature6501Gestures : public Feature, public FeatureCreator<Feature6501Gestures>, public IFeature6501Gestures {
 public:
  static constexpr int kDescriptor = 0;
  static constexpr int kReadEnable = 1;
  static constexpr int kWriteEnable = 2;
  static constexpr int kReadDivert = 3;
  static constexpr int kWriteDivert = 4;
  static constexpr int kReadSpec = 5;
  static constexpr int kReadParamDefault = 6;
  static constexpr int kReadParam = 7;
  static constexpr int kWriteParam = 8;

  // One open group: values read or recorded in it, and what GroupClose writes.
  struct Group {
    std::map<unsigned, bool> enabledValues;
    std::set<unsigned> enableDirty;
    std::map<unsigned, bool> divertValues;
    std::set<unsigned> widthsToLoad;
    std::set<unsigned> divertDirty;
    std::map<unsigned, std::vector<Byte>> specCache;
    std::map<unsigned, std::vector<Byte>> paramDefaultCache;
    std::map<unsigned, std::vector<Byte>> paramValues;
    std::set<unsigned> paramDirty;
  };

  using Feature::Feature;

  bool GetRawDescriptor(unsigned int fieldIndex, unsigned int* value) override;
  bool GetGestureInfo(unsigned int gestureIndex, GestureInfo* info) override;
  bool IsEnabled(unsigned int gestureIndex, bool* enabled, unsigned int group = 0) override;
  bool Enable(unsigned int gestureIndex, bool enable, unsigned int group = 0) override;
  bool IsDiverted(unsigned int gestureIndex, bool* diverted, unsigned int group = 0) override;
  bool Divert(unsigned int gestureIndex, bool divert, unsigned int group = 0) override;
  bool GetSpec(unsigned int specIndex, std::vector<Byte>* value, unsigned int group = 0) override;
  bool ParamDefault(unsigned int paramIndex, std::vector<Byte>* value, unsigned int group = 0) override;
  bool GetParam(unsigned int paramIndex, std::vector<Byte>* value, unsigned int group = 0) override;
  bool SetParam(unsigned int paramIndex, const std::vector<Byte>& value, unsigned int group = 0) override;
  unsigned int GroupOpen() override;
  bool GroupIsEnabled(unsigned int group, const std::vector<int>& gestureIndexes) override;
  bool GroupIsDiverted(unsigned int group, const std::vector<int>& gestureIndexes) override;
  bool GroupGetSpec(unsigned int group, const std::vector<int>& specIndexes) override;
  bool GroupParamDefault(unsigned int group, const std::vector<int>& paramIndexes) override;
  bool GroupGetParam(unsigned int group, const std::vector<int>& paramIndexes) override;
  bool GroupClose(unsigned int group) override;

  void onFeatureReport(int function, const std::vector<Byte>& payload) override;
  void onUnexpectedResponse(unsigned function, unsigned swid, const std::vector<Byte>& payload) override;

  // Which of a gesture's two bit fields an operation addresses.
  struct BitField;
  // Which of the value lists (specs, parameter defaults, parameters) a read addresses.
  struct ValueList;

 private:
  // Reads the descriptor until gesture `gi` is in the table or the list ends.
  bool read_descriptor(unsigned gi);
  // Reads the descriptor up to `gi` and copies its record; NoMoreItems beyond the table.
  bool gesture(unsigned gi, GestureInfo& record);
  bool EnableNow(unsigned gi, bool enable);
  bool DivertNow(unsigned gi, bool divert);
  bool SetParamNow(unsigned paramIndex, const std::vector<Byte>& value);
  bool GetDivertFieldWidths(unsigned gi, unsigned group);
  bool validate_group(unsigned group);

  bool isSet(const BitField& field, unsigned gi, bool* value, unsigned group);
  bool setNow(const BitField& field, unsigned gi, bool value);
  bool readValue(const ValueList& list, unsigned index, std::vector<Byte>* value, unsigned group);
  // Runs `each` on every index, stopping at the first failure.
  bool forEach(unsigned group, const std::vector<int>& indexes, bool (Feature6501Gestures::*each)(unsigned, unsigned));
  bool cacheEnabled(unsigned gi, unsigned group);
  bool cacheDiverted(unsigned gi, unsigned group);
  bool cacheSpec(unsigned index, unsigned group);
  bool cacheParamDefault(unsigned index, unsigned group);
  bool cacheParam(unsigned index, unsigned group);

  void SendReport(gestures::EventType type, const Byte* data, size_t size);
  void produceEvent(const gestures::GestureEvent& event);
  void produceBitChanges(unsigned function, unsigned swid, const std::vector<Byte>& payload);
  void produceParamChanges(unsigned swid, const std::vector<Byte>& payload);

  // Serialises descriptor reading; report decoding never takes it.
  std::mutex readerMutex_;
  // Guards the table, its maps, dvi_width and the gestures' event widths.
  mutable std::mutex tableMutex_;
  gestures::GestureDescriptor descriptor_;
  uint32_t dvi_width = 0;
  bool dviWidthLoaded = false;  // events are decoded from then on
  bool dviWidthAttempted_ = false;

  std::mutex groupsMutex_;
  uint32_t groupCounter = 0;
  std::map<unsigned, Group> groups;
};

VUROV_FEATURE_FORCE_INCLUSION(6501)

}  // namespace vurov
