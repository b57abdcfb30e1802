#include <gtest/gtest.h>

#include "ulsclient/MD5.h"

namespace uls {
namespace {

TEST(MD5, KnownDigestsInBothForms) {
  struct Case {
    std::string text, hex, shortForm;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e", "1B2M2Y8AsgTpgAmY7PhCfgAA"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72", "kAFQmDzST7DWlj99KOF/cgAA"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "+WtpfXy3k41SWi8xqvFh0AAA"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(md5(c.text), c.hex) << c.text;
    EXPECT_EQ(md5short(c.text), c.shortForm) << c.text;
    EXPECT_EQ(md5short(c.text).size(), 24u);
  }
}

TEST(MD5, UnfinishedDigestIsEmptyAndFinishingTwiceChangesNothing) {
  MD5 state;
  state.update("ab", 2);
  EXPECT_EQ(state.hexdigest(), "");
  EXPECT_EQ(state.b64digest(), "");
  state.update("c", 1);
  state.finalize();
  EXPECT_EQ(state.hexdigest(), "900150983cd24fb0d6963f7d28e17f72");
  state.update("more", 4);
  state.finalize();
  EXPECT_EQ(state.hexdigest(), "900150983cd24fb0d6963f7d28e17f72");
  state.init();
  EXPECT_EQ(state.hexdigest(), "");
}

}  // namespace
}  // namespace uls
