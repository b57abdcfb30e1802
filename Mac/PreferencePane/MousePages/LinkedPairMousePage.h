#pragma once
// The pages of the mice that pair with a linked keyboard.

#include "Mac/PreferencePane/MousePages/KeyTableMousePage.h"

namespace prefpane::mousepages {

// The mice that pair with a linked keyboard (and the one of their family that does not).
template <class Base>
class LinkedPairMousePage : public KeyTableMousePage<Base> {
 public:
  using KeyTableMousePage<Base>::KeyTableMousePage;

  SettingsKeyTable keyTable() const override {
    SettingsKeyTable table;
    table.smoothScrolling = this->catalogueRow().name != "XX_eb020CTRL";
    table.carried = switchKeys();
    return table;
  }
};

}  // namespace prefpane::mousepages
