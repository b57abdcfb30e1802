#include "CrossPlatform/vurov/Source/FeatureTables.h"

namespace vurov {

std::shared_ptr<Feature> FeatureTables::set_feature_at_index(uint32_t index, uint32_t id,
                                                             std::shared_ptr<Feature> feature) {
  std::lock_guard lock(m_features_mutex);
  if (auto present = m_features_by_index.find(index); present != m_features_by_index.end()) return present->second;
  m_features_by_index.emplace(index, feature);
  m_features_by_id[id] = feature;
  update_all_loaded_locked();
  return feature;
}

void FeatureTables::mark_absent(uint32_t id) {
  std::lock_guard lock(m_features_mutex);
  m_features_by_id[id] = nullptr;
}

std::optional<std::shared_ptr<Feature>> FeatureTables::by_id(uint32_t id) const {
  std::lock_guard lock(m_features_mutex);
  auto found = m_features_by_id.find(id);
  if (found == m_features_by_id.end()) return std::nullopt;
  return found->second;
}

std::shared_ptr<Feature> FeatureTables::by_index(uint32_t index) const {
  std::lock_guard lock(m_features_mutex);
  auto found = m_features_by_index.find(index);
  return found == m_features_by_index.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<Feature>> FeatureTables::found() const {
  std::lock_guard lock(m_features_mutex);
  std::vector<std::shared_ptr<Feature>> features;
  features.reserve(m_features_by_index.size());
  for (const auto& [index, feature] : m_features_by_index) features.push_back(feature);
  return features;
}

void FeatureTables::set_feature_count(uint32_t count) {
  std::lock_guard lock(m_features_mutex);
  m_feature_count = count;
  update_all_loaded_locked();
}

void FeatureTables::forget() {
  std::lock_guard lock(m_features_mutex);
  m_features_by_index.clear();
  m_features_by_id.clear();
  m_feature_count = 0;
  m_all_features_loaded = false;
}

void FeatureTables::update_all_loaded_locked() {
  m_all_features_loaded = m_features_by_index.size() == m_feature_count;
}

}  // namespace vurov
