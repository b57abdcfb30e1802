// A device's feature tables: first object per index wins, absent markers, the feature
// count and the all-features-loaded flag, forgetting, and concurrent stores of one index.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/FeatureTables.h"

namespace vurov {
namespace {

std::shared_ptr<Feature> make(int id, Byte index) {
  return std::make_shared<Feature>(id, index, std::weak_ptr<IDevice>{}, FeatureProtocol::Vxr20);
}

TEST(FeatureTables, FirstObjectStoredForAnIndexStays) {
  FeatureTables tables;
  auto first = make(0x2201, 5);
  EXPECT_EQ(tables.set_feature_at_index(5, 0x2201, first), first);
  // Another id answered with the same index: the stored object is handed out, and the new
  // id gets no entry.
  EXPECT_EQ(tables.set_feature_at_index(5, 0x1B04, make(0x1B04, 5)), first);
  EXPECT_EQ(tables.by_index(5), first);
  EXPECT_EQ(*tables.by_id(0x2201), first);
  EXPECT_FALSE(tables.by_id(0x1B04).has_value());
}

TEST(FeatureTables, AbsentMarkerIsAnEmptyEntryUntilAnObjectIsStored) {
  FeatureTables tables;
  tables.mark_absent(0x1B04);
  ASSERT_TRUE(tables.by_id(0x1B04).has_value());
  EXPECT_EQ(*tables.by_id(0x1B04), nullptr);
  auto feature = make(0x1B04, 9);
  tables.set_feature_at_index(9, 0x1B04, feature);
  EXPECT_EQ(*tables.by_id(0x1B04), feature);
}

TEST(FeatureTables, AllFeaturesLoadedOnceEveryIndexBelowTheCountHoldsAnObject) {
  FeatureTables tables;
  EXPECT_FALSE(tables.all_features_loaded());  // not known before the count is asked
  tables.set_feature_at_index(0, 0, make(0, 0));
  EXPECT_FALSE(tables.all_features_loaded());
  tables.set_feature_count(3);
  EXPECT_FALSE(tables.all_features_loaded());
  tables.set_feature_at_index(1, 1, make(1, 1));
  EXPECT_FALSE(tables.all_features_loaded());
  tables.set_feature_at_index(2, 3, make(3, 2));
  EXPECT_TRUE(tables.all_features_loaded());
  EXPECT_EQ(tables.found().size(), 3u);
  EXPECT_EQ(tables.found()[2]->id(), 3);

  tables.forget();
  EXPECT_EQ(tables.feature_count(), 0u);
  EXPECT_FALSE(tables.all_features_loaded());
  EXPECT_EQ(tables.by_index(0), nullptr);
  EXPECT_FALSE(tables.by_id(1).has_value());
}

TEST(FeatureTables, ConcurrentStoresOfOneIndexAllGetTheSameObject) {
  FeatureTables tables;
  std::vector<std::shared_ptr<Feature>> got(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < got.size(); ++i) {
    threads.emplace_back([&, i] { got[i] = tables.set_feature_at_index(7, 0x2201, make(0x2201, 7)); });
  }
  for (auto& t : threads) t.join();
  for (const auto& g : got) EXPECT_EQ(g, got[0]);
  EXPECT_EQ(tables.found().size(), 1u);
}

}  // namespace
}  // namespace vurov
