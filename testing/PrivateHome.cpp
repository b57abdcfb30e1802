#include "testing/PrivateHome.h"

namespace {

// Before the program's own static objects, whose log lines may read the settings files.
[[gnu::constructor(101)]] void makePrivateHomeFirst() { corv::testing::privateHome(); }

}  // namespace
