#pragma once
// A device's feature objects by index and by id, with the feature count and the
// all-features-loaded flag. Entries by index are added, never replaced: the first object
// stored for an index is the one every caller gets. By id an entry may also be empty: the
// device said it lacks that feature. Everything is changed under one lock, never held
// across a request.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "CrossPlatform/vurov/Source/Feature.h"

namespace vurov {

class FeatureTables {
 public:
  // Stores `feature` at `index` (and under `id`) unless the index holds an object already;
  // returns the object stored at the index.
  std::shared_ptr<Feature> set_feature_at_index(uint32_t index, uint32_t id, std::shared_ptr<Feature> feature);
  // Records that the device lacks feature `id`.
  void mark_absent(uint32_t id);

  // No entry: nullopt; an absent feature: an empty pointer.
  std::optional<std::shared_ptr<Feature>> by_id(uint32_t id) const;
  std::shared_ptr<Feature> by_index(uint32_t index) const;
  // The objects in index order.
  std::vector<std::shared_ptr<Feature>> found() const;

  // The device's count including the root; recomputes the all-features-loaded flag.
  void set_feature_count(uint32_t count);
  uint32_t feature_count() const { return m_feature_count; }
  bool all_features_loaded() const { return m_all_features_loaded; }

  // Empties both tables; count 0, flag cleared.
  void forget();

 private:
  void update_all_loaded_locked();

  mutable std::mutex m_features_mutex;
  std::map<uint32_t, std::shared_ptr<Feature>> m_features_by_index;
  std::map<uint32_t, std::shared_ptr<Feature>> m_features_by_id;
  std::atomic<uint32_t> m_feature_count{0};
  std::atomic<bool> m_all_features_loaded{false};
};

}  // namespace vurov
