#include "testing/PrivateHome.h"

namespace {

// Before the program's own static objects, which may read the standard defaults.
[[gnu::constructor(101)]] void makePrivateHomeFirst() { corv::testing::privateHome(); }

}  // namespace
