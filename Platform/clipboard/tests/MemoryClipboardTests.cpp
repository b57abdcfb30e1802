// The in-memory clipboard as the clipboard's users meet it in tests: another
// application's copy, an offer whose data the pasting application gets when the
// provider replies, and a save of an offer that keeps the offer.

#include <gtest/gtest.h>

#include "Platform/clipboard/MemoryClipboard.h"

namespace clipboard {
namespace {

TEST(MemoryClipboard, CopiesOffersAndPastes) {
  MemoryClipboard board;
  board.copy({{"UTF8_STRING", "copied"}});
  EXPECT_EQ(board.changeCount(), 1u);
  EXPECT_EQ(board.types(), std::vector<std::string>{"UTF8_STRING"});
  EXPECT_EQ(board.read("UTF8_STRING"), "copied");

  Reply later;
  std::vector<std::string> asked;
  auto offer = std::make_shared<Offer>();
  offer->types = {"UTF8_STRING", "image/png"};
  offer->provide = [&](const std::string& type, Reply reply) {
    asked.push_back(type);
    later = std::move(reply);
  };
  ASSERT_TRUE(board.offer(offer));
  EXPECT_EQ(board.changeCount(), 2u);
  EXPECT_TRUE(board.offering());
  EXPECT_EQ(board.read("UTF8_STRING"), std::nullopt);  // the offer's data is never read back

  std::optional<std::string> pasted;
  bool answered = false;
  board.paste("image/png", [&](std::optional<std::string> data) {
    answered = true;
    pasted = std::move(data);
  });
  EXPECT_FALSE(answered);  // waits for the provider
  ASSERT_TRUE(later);
  later(std::string("png bytes"));
  EXPECT_TRUE(answered);
  EXPECT_EQ(pasted, "png bytes");
  board.paste("text/html", [&](std::optional<std::string> data) { pasted = std::move(data); });
  EXPECT_EQ(pasted, std::nullopt);
  EXPECT_EQ(asked, std::vector<std::string>{"image/png"});

  const Saved kept = board.save();
  EXPECT_EQ(kept.offer, offer);
  ASSERT_TRUE(board.setText("typed"));
  EXPECT_FALSE(board.offering());
  board.restore(kept);
  EXPECT_TRUE(board.offering());
  board.clear();
  EXPECT_FALSE(board.offering());
  EXPECT_TRUE(board.types().empty());
}

}  // namespace
}  // namespace clipboard
