/*
 * Reads catalogue text line by line into an EmojiList, keeping the group and subgroup opened last
 * as the place for the emoji lines that follow. Both public entries decode UTF-8 and share
 * parseLines; the file entry rejects malformed bytes, the text entry replaces them.
 */
#include "Mac/PreferencePane/Assignment/Emoji/EmojiData/EmojiParser.h"

#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>

#include <fstream>
#include <iterator>
#include <vector>

namespace prefpane {

namespace {

// In "1F600 ; fully-qualified # 😀 E1.0 grinning face" the emoji expression captures "1F600" first,
// without the padding, and "grinning face" third; the second capture is the status and goes
// unused.
struct Expressions {
  QRegularExpression group{QStringLiteral("^# group: (.*)")};
  QRegularExpression subgroup{QStringLiteral("^# subgroup: (.*)")};
  QRegularExpression emoji{QStringLiteral(
      "^([0-9a-fA-F ]+[0-9a-fA-F]).*; (fully-|minimally-|un)qualified.*# [^ ]* [0-9a-fA-F ]+[0-9a-fA-F].[0-9a-fA-F ] "
      "(.*)")};
};

// Groups noted once each when one of their subgroups holds no emoji.
std::vector<EmojiGroupRef> groupsWithAnEmptySubgroup(const EmojiList& list) {
  std::vector<EmojiGroupRef> noted;
  for (const EmojiGroupRef& group : list.emojiGroupData()) {
    // A group with no subgroups at all is not noted and stays in the list.
    for (const EmojiSubGroupRef& subgroup : group->emojiSubGroupData()) {
      const auto emoji = list.emojiForGroup(subgroup->name, group->name);
      if (!emoji || emoji->empty()) {
        noted.push_back(group);
        break;
      }
    }
  }
  return noted;
}

}  // namespace

std::shared_ptr<EmojiList> EmojiParser::parseEmojiFile(const std::filesystem::path& path) const {
  if (path.empty()) return nullptr;
  std::ifstream file(path, std::ios::binary);
  if (!file) return nullptr;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return nullptr;
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // Assigning to the QString above runs the decoder, so the error state can be read only after it.
  // Stateless makes a sequence cut off at the end of the file count as an error.
  if (utf8.hasError()) return nullptr;
  return parseLines(text);
}

std::shared_ptr<EmojiList> EmojiParser::parseEmojiText(std::string_view bytes) const {
  return parseLines(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::shared_ptr<EmojiList> EmojiParser::parseLines(const QString& text) const {
  static const Expressions expressions;
  auto list = EmojiList::emojiListWithData();
  EmojiGroupRef group;
  EmojiSubGroupRef subgroup;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    // Tested before the expressions, since the emoji expression would accept these lines too. The
    // texts are sought anywhere in the line.
    if (line.contains(QLatin1String("E13.0")) || line.contains(QLatin1String("unqualified")) ||
        line.contains(QLatin1String("minimally-qualified")))
      continue;
    if (const auto match = expressions.group.match(line); match.hasMatch()) {
      group = EmojiGroupData::emojiGroupWithData();
      group->name = match.captured(1).toStdString();
      list->addEmojiGroup(group);
    } else if (const auto match = expressions.subgroup.match(line); match.hasMatch()) {
      if (!group) continue;
      subgroup = EmojiSubGroupData::emojiSubGroupWithData();
      subgroup->name = match.captured(1).toStdString();
      list->addEmojiSubGroupToGroup(subgroup, group);
    } else if (const auto match = expressions.emoji.match(line); match.hasMatch()) {
      // After a new group line, subgroup still points to the previous group's last one;
      // addEmojiDataSubgroupGroup then finds no match in the new group and drops the emoji.
      if (!group || !subgroup) continue;
      auto emoji = std::make_shared<EmojiData>();
      emoji->setName(match.captured(3).toStdString());
      emoji->setEmojiCode(match.captured(1).toStdString());
      list->addEmojiDataSubgroupGroup(std::move(emoji), subgroup, group);
    }
  }
  // Done after all lines, because a subgroup is empty when it is opened. One empty subgroup
  // removes the whole group, its filled subgroups included.
  for (const EmojiGroupRef& noted : groupsWithAnEmptySubgroup(*list)) list->removeEmojiGroup(noted);
  return list;
}

}  // namespace prefpane
