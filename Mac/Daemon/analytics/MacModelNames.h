#pragma once
// The marketing names of Mac model identifiers ("MacBookPro15,2"), as data.

#include <cstddef>

namespace mac_model_names {

struct ModelName {
  const char* modelId;
  const char* name;
};
extern const ModelName kModelNames[];
extern const std::size_t kModelNameCount;

}  // namespace mac_model_names
