#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "CrossPlatform/travex/lib/orsolo/src/FileCopyRequests.h"
#include "CrossPlatform/travex/lib/orsolo/src/Packets.h"
#include "Platform/net/Exception.h"

namespace corvane::orsolo {
namespace {

namespace fs = std::filesystem;

class FixedOffer : public OfferedPaths {
 public:
  std::vector<std::string> GetOfferedPaths() const override { return paths; }
  std::vector<std::string> paths;
};

class FileCopyRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Packets::StaticInit();
    char pattern[] = "/tmp/orsolo-copy-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    fs::create_directories(root / "offered" / "sub");
    fs::create_directories(root / "outside");
    std::ofstream(root / "offered" / "a.txt") << "0123456789";
    std::ofstream(root / "offered" / "sub" / "b.txt") << "bee";
    std::ofstream(root / "outside" / "secret.txt") << "secret";
    std::ofstream(root / "loose.txt") << "loose";
    fs::create_symlink(root / "outside" / "secret.txt", root / "offered" / "link-out");
    fs::create_symlink("a.txt", root / "offered" / "link-in");
    offer.paths = {(root / "offered").string(), (root / "loose.txt").string()};
  }
  void TearDown() override { fs::remove_all(root); }

  std::string P(const std::string& relative) const { return (root / relative).string(); }

  Packet::Ptr Ask(const Packet& request) {
    std::optional<net::Buffer> answer = requests.Answer(request.Serialize(), 1);
    if (!answer) return nullptr;
    std::span<const uint8_t> bytes = answer->Readable();
    return Packet::Get(bytes.data(), static_cast<uint32_t>(bytes.size()));
  }

  std::string Data(const std::string& path, uint64_t offset, uint32_t length) {
    Packet::Ptr answer = Ask(GetFileDataPacket(path, offset, length));
    auto& data = dynamic_cast<FileDataPacket&>(*answer);
    EXPECT_EQ(data.path, path);
    EXPECT_EQ(data.offset, offset);
    EXPECT_EQ(data.length, length);
    return {data.data.Readable().begin(), data.data.Readable().end()};
  }

  int Refusal(const Packet& request) {
    try {
      Ask(request);
    } catch (const net::Exception& e) {
      return e.GetErrorCode();
    }
    return 0;
  }

  fs::path root;
  FixedOffer offer;
  FileCopyRequests requests{offer};
};

TEST_F(FileCopyRequestsTest, ServesPiecesOfOfferedFiles) {
  const struct {
    const char* path;
    uint64_t offset;
    uint32_t length;
    const char* bytes;
  } cases[] = {
      {"offered/a.txt", 0, 4, "0123"},
      {"offered/a.txt", 6, 100, "6789"},
      {"offered/a.txt", 10, 4, ""},
      {"offered/a.txt", 11, 4, ""},
      {"offered/a.txt", 3, 0, ""},
      {"offered/sub/b.txt", 0, 0xFFFFFFFF, "bee"},
      {"offered/link-in", 1, 2, "12"},
      {"loose.txt", 0, 5, "loose"},
  };
  for (const auto& c : cases) EXPECT_EQ(Data(P(c.path), c.offset, c.length), c.bytes) << c.path << " " << c.offset;
}

TEST_F(FileCopyRequestsTest, DescribesOfferedPathsThemselves) {
  const struct {
    const char* path;
    net::DirectoryEntry::Type type;
    const char* name;
  } cases[] = {
      {"offered/a.txt", net::DirectoryEntry::Type::kFile, "a.txt"},
      {"offered", net::DirectoryEntry::Type::kFolder, "offered"},
      {"offered/sub", net::DirectoryEntry::Type::kFolder, "sub"},
      {"offered/link-out", net::DirectoryEntry::Type::kLink, "link-out"},
      {"loose.txt", net::DirectoryEntry::Type::kFile, "loose.txt"},
  };
  for (const auto& c : cases) {
    Packet::Ptr answer = Ask(GetFileInfoPacket(P(c.path)));
    auto& info = dynamic_cast<FileInfoPacket&>(*answer);
    EXPECT_EQ(info.path, P(c.path));
    EXPECT_EQ(info.entry.type, c.type) << c.path;
    EXPECT_EQ(info.entry.name, c.name) << c.path;
  }
}

TEST_F(FileCopyRequestsTest, RefusesWhatIsNotOffered) {
  EXPECT_EQ(Refusal(GetFileDataPacket(P("offered/link-out"), 0, 10)), EACCES);
  EXPECT_EQ(Refusal(GetFileDataPacket(P("outside/secret.txt"), 0, 10)), EACCES);
  EXPECT_EQ(Refusal(GetFileDataPacket(P("offered/../outside/secret.txt"), 0, 10)), EACCES);
  EXPECT_EQ(Refusal(GetFileInfoPacket(P("outside/secret.txt"))), EACCES);
  EXPECT_EQ(Refusal(GetFileInfoPacket(P("offered-not"))), EACCES);  // nothing said of what lies outside
  EXPECT_EQ(Refusal(GetFileInfoPacket("/etc/passwd")), EACCES);
  EXPECT_EQ(Refusal(GetFileInfoPacket(P("offered/absent"))), ENOENT);
  EXPECT_EQ(Refusal(GetFileDataPacket(P("offered/sub"), 0, 10)), EISDIR);
  offer.paths.clear();
  EXPECT_EQ(Refusal(GetFileDataPacket(P("loose.txt"), 0, 5)), EACCES);
}

TEST_F(FileCopyRequestsTest, AMissingFileNamesItsPath) {
  try {
    Ask(GetFileInfoPacket(P("offered/absent")));
    ADD_FAILURE();
  } catch (const net::Exception& e) {
    EXPECT_NE(e.GetMessage().find(P("offered/absent")), std::string::npos);
  }
}

TEST_F(FileCopyRequestsTest, AnswersCarryAtMostOneMebibyte) {
  std::ofstream(root / "offered" / "big.bin") << std::string(3 << 20, 'x');
  EXPECT_EQ(Data(P("offered/big.bin"), 0, 0xFFFFFFFF).size(), size_t{1} << 20);
  EXPECT_EQ(Data(P("offered/big.bin"), (3u << 20) - 5, 0xFFFFFFFF).size(), 5u);
}

TEST_F(FileCopyRequestsTest, AnswersOnlyFileRequests) {
  EXPECT_FALSE(requests.Answer(HeartbeatPacket(1, 2).Serialize(), 1).has_value());
  net::Buffer whole = GetFileInfoPacket(P("offered/a.txt")).Serialize();
  net::Buffer cut = net::Buffer::FromBytes(whole.Readable().first(whole.GetDataAvailableForReading() - 1));
  EXPECT_FALSE(requests.Answer(cut, 1).has_value());
  net::Buffer unknown = net::Buffer::FromBytes(
      std::vector<uint8_t>{0x46, 0x41, 0x52, 0x53, 0, 0, 0, 1, 0, 0, 0, 14, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                           0xFF, 0, 0, 0, 4, 0, 0, 0, 1});
  EXPECT_THROW(requests.Answer(unknown, 1), net::Exception);
}

}  // namespace
}  // namespace corvane::orsolo
