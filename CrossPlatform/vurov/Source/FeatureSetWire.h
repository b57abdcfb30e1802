#pragma once
// Wire form of the feature set (0x0001).
//
//   function 0 (get count)       no parameters   r0 count (Pellar++: r0 - 1, 0 stays 0)
//   function 1 (get feature id)  p0 = index      Vextor 2.0: one record at r0
//                                                Pellar++: r0 = n, n records from r1, record
//                                                k for index (asked + k)
// A record: id high, id low, type bits (7 obsolete, 6 software hidden, 5 engineering
// hidden), version. Short replies read as if padded with zeros; records of a Pellar++
// batch that do not lie wholly within the reply are not taken.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "CrossPlatform/vurov/Source/VextorReport.h"

namespace vurov::feature_set_wire {

inline constexpr unsigned kGetCountFunction = 0;
inline constexpr unsigned kGetFeatureIdFunction = 1;

struct GetCountResponse {
  uint32_t count = 0;
  bool operator==(const GetCountResponse&) const = default;
};

struct GetFeatureIdResponse {
  uint32_t featureID = 0;
  bool engineeringHidden = false;
  bool swHidden = false;
  bool obsolete = false;
  uint32_t version = 0;
  bool operator==(const GetFeatureIdResponse&) const = default;
};

GetCountResponse decode_get_count(std::span<const Byte> payload, FeatureProtocol protocol);

struct FeatureIdBatch {
  GetFeatureIdResponse first;
  // Further records of a Pellar++ reply, by feature index.
  std::vector<std::pair<int32_t, GetFeatureIdResponse>> more;
};
FeatureIdBatch decode_get_feature_id(std::span<const Byte> payload, int32_t asked_index,
                                     FeatureProtocol protocol);

}  // namespace vurov::feature_set_wire
