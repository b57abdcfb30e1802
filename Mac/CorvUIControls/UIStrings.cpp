#include "Mac/CorvUIControls/UIStrings.h"

#include <filesystem>

#include "Mac/Common/AppKitAdditions/NSColor+Hex.h"
#include "Mac/Common/FoundationAdditions/Locale.h"
#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Platform/plist/File.h"

namespace corv::ui {

namespace {
std::shared_ptr<const UIStrings>& installed() {
  static std::shared_ptr<const UIStrings> strings;
  return strings;
}
}  // namespace

const UIStrings& UIStrings::current() {
  auto& strings = installed();
  if (!strings) strings = std::make_shared<PlistStringTables>(QStringLiteral("/usr/share/corvane/CorvUIControls"));
  return *strings;
}

void UIStrings::install(std::shared_ptr<const UIStrings> strings) { installed() = std::move(strings); }

PlistStringTables::PlistStringTables(QString folder) : folder_(std::move(folder)) {}

QString PlistStringTables::localeIdentifier() const {
  return QString::fromStdString(corv::Locale::current().identifier());
}

std::optional<QString> PlistStringTables::XlocalizedStringForKey(const QString& key, const QString& table) const {
  // Table names are the product's own; anything that could leave the folder is refused.
  if (table.isEmpty() || table.contains(QChar('/')) || table.startsWith(QChar('.'))) return std::nullopt;
  const QString identifier = localeIdentifier();
  const QString language = identifier.section(QChar('_'), 0, 0).section(QChar('-'), 0, 0);
  for (const QString& candidate : {language, QStringLiteral("en")}) {
    if (candidate.isEmpty() || candidate.contains(QChar('/')) || candidate.startsWith(QChar('.'))) continue;
    const std::filesystem::path path = (folder_ + "/" + candidate + ".lproj/" + table + ".plist").toStdString();
    auto file = plist::readPropertyListFile(path);
    if (!file) continue;
    const plist::Dictionary* strings = file->asDict();
    if (!strings) continue;
    const plist::Value* value = strings->get(key.toStdString());
    if (!value || !value->asString()) return std::nullopt;
    return brandedString(QString::fromStdString(*value->asString()));
  }
  return std::nullopt;
}

QString PlistStringTables::brandedString(const QString& text) const {
  return QString::fromStdString(Branded::brandedString(text.toStdString()));
}

QString PlistStringTables::brandName(bool japan) const {
  return QString::fromStdString(Branded::brandName(corv::Locale(japan ? "ja_JP" : "en_US")));
}

std::optional<QString> PlistStringTables::hex(const QColor& colour) const {
  if (!colour.isValid()) return std::nullopt;
  const QColor rgb = colour.toRgb();
  return QString::fromStdString(Hex::hex(corv::Color{rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()}));
}

}  // namespace corv::ui
