// The agent's neighbours are all handed: a set that leaves one out does not compile, and a
// null one is refused where it is handed, not found later by the call that reaches it.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <type_traits>

#include "Mac/Daemon/app/Neighbours.h"
#include "Mac/Daemon/app/tests/RecordingNeighbours.h"

namespace agent {
namespace {

static_assert(!std::is_default_constructible_v<Neighbours>, "every neighbour is named where the set is made");
static_assert(!std::is_default_constructible_v<Neighbour<AccountBackend>>, "a neighbour has no empty state");

TEST(Neighbours, ANullNeighbourIsRefusedWhereItIsHanded) {
  auto neighbours = testing::recordingNeighbours(std::make_shared<std::vector<std::string>>());
  EXPECT_THROW(neighbours.account = std::shared_ptr<AccountBackend>(), std::invalid_argument);
  EXPECT_THROW(Neighbour<PluginHost>(std::shared_ptr<PluginHost>()), std::invalid_argument);
  // The set keeps the neighbour it had.
  EXPECT_NE(neighbours.account.get(), nullptr);
}

}  // namespace
}  // namespace agent
