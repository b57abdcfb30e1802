// The feature factory: registration, creation by (protocol, id), ids by interface type,
// and the generic feature for ids without a class.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/Feature0000Root.h"
#include "CrossPlatform/vurov/Source/Feature0001FeatureSet.h"
#include "CrossPlatform/vurov/Source/Feature0003FirmwareInfo.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/tests/ModelDevice.h"

namespace vurov {
namespace {

class IFeatureProbe {
 public:
  virtual ~IFeatureProbe() = default;
  virtual int creator() const = 0;
};

template <int N>
class ProbeFeature : public Feature, public vurov::FeatureCreator<ProbeFeature<N>>, public IFeatureProbe {
 public:
  using Feature::Feature;
  int creator() const override { return N; }
};

class IUnregistered {
 public:
  virtual ~IUnregistered() = default;
};

std::shared_ptr<testing::ModelDevice> device() {
  return std::make_shared<testing::ModelDevice>(std::make_shared<sim::VextorDevice>(), FeatureProtocol::Vxr20);
}

TEST(FeatureFactory, BuiltInFeaturesAreRegisteredUnderVextor20) {
  auto dev = device();
  struct Row {
    int id;
    std::type_index type;
  };
  const Row rows[] = {{0x0000, typeid(IFeature0000Root)},
                      {0x0001, typeid(IFeature0001FeatureSet)},
                      {0x0003, typeid(IFeature0003FirmwareInfo)}};
  for (const Row& row : rows) {
    EXPECT_EQ(Feature::id_from_type(FeatureProtocol::Vxr20, row.type), row.id);
    auto feature = Feature::create_feature(row.id, 7, dev, FeatureProtocol::Vxr20);
    ASSERT_TRUE(feature);
    EXPECT_EQ(feature->id(), row.id);
    EXPECT_EQ(feature->feature_index(), 7u);
  }
  EXPECT_TRUE(Feature::create_feature(0x0000, 0, dev, FeatureProtocol::Vxr20)->as<IFeature0000Root>());
  EXPECT_TRUE(Feature::create_feature(0x0003, 3, dev, FeatureProtocol::Vxr20)->as<IFeature0003FirmwareInfo>());
}

TEST(FeatureFactory, FirstRegistrationWins) {
  Feature::FeatureFactory::register_feature(typeid(IFeatureProbe), 0x1B04, &vurov::FeatureCreator<ProbeFeature<1>>::create_feature,
                                            FeatureProtocol::Vxr20);
  Feature::FeatureFactory::register_feature(typeid(IFeatureProbe), 0x1B04, &vurov::FeatureCreator<ProbeFeature<2>>::create_feature,
                                            FeatureProtocol::Vxr20);
  auto made = Feature::FeatureFactory::create(0x1B04, 9, device(), FeatureProtocol::Vxr20);
  ASSERT_TRUE(made);
  auto probe = made->as<IFeatureProbe>();
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->creator(), 1);
}

TEST(FeatureFactory, ProtocolIsPartOfEveryKey) {
  EXPECT_THROW(Feature::id_from_type(FeatureProtocol::Vxr10, typeid(IFeature0000Root)), VurovExceptionFeatureNotPresent);
  EXPECT_EQ(Feature::FeatureFactory::create(0x0003, 2, device(), FeatureProtocol::Pellpp), nullptr);
  auto generic = Feature::create_feature(0x0003, 2, device(), FeatureProtocol::Pellpp);
  ASSERT_TRUE(generic);
  EXPECT_EQ(generic->id(), 0x0003);
  EXPECT_EQ(generic->feature_index(), 2u);
  EXPECT_EQ(generic->feature_protocol(), FeatureProtocol::Pellpp);
  // A failed lookup leaves the table open for a later registration of that key.
  EXPECT_THROW(Feature::id_from_type(FeatureProtocol::Pellpp, typeid(IFeatureProbe)), VurovExceptionFeatureNotPresent);
  Feature::FeatureFactory::register_feature(typeid(IFeatureProbe), 0x1B05, &vurov::FeatureCreator<ProbeFeature<3>>::create_feature,
                                            FeatureProtocol::Pellpp);
  EXPECT_EQ(Feature::id_from_type(FeatureProtocol::Pellpp, typeid(IFeatureProbe)), 0x1B05);
}

TEST(FeatureFactory, UnknownIdGivesAGenericFeature) {
  auto generic = Feature::create_feature(0x1E00, 12, device(), FeatureProtocol::Vxr20);
  ASSERT_TRUE(generic);
  EXPECT_EQ(typeid(*generic), typeid(Feature));
  EXPECT_EQ(generic->id(), 0x1E00);
  clear_last_error();
  EXPECT_EQ(generic->as<IFeature0000Root>(), nullptr);
  EXPECT_EQ(errcode, ErrorCode::WrongType);
  EXPECT_STREQ(errcode_str, "cannot cast feature to proper type");
  EXPECT_EQ(generic->as<IUnregistered>(), nullptr);
}

}  // namespace
}  // namespace vurov
