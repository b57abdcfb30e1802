#pragma once
// The check that a feature class is registered under its id and object interface: the
// factory creates it for that id, a typed lookup finds the id, and another protocol knows
// nothing of it.

#include <gtest/gtest.h>

#include <memory>
#include <typeindex>

#include "CrossPlatform/vurov/Source/Feature.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov::testing {

template <class Interface, class Class>
void expectRegistered(int id, FeatureProtocol protocol = FeatureProtocol::Vxr20,
                      FeatureProtocol other = FeatureProtocol::Vxr10) {
  SCOPED_TRACE(id);
  EXPECT_EQ(Feature::id_from_type(protocol, std::type_index(typeid(Interface))), id);
  auto made = Feature::create_feature(id, 7, std::shared_ptr<IDevice>{}, protocol);
  EXPECT_TRUE(std::dynamic_pointer_cast<Class>(made));
  EXPECT_TRUE(std::dynamic_pointer_cast<Interface>(made));
  EXPECT_EQ(made->id(), id);
  EXPECT_EQ(made->feature_index(), 7u);
  EXPECT_THROW(Feature::id_from_type(other, std::type_index(typeid(Interface))), VurovException);
}

}  // namespace vurov::testing
