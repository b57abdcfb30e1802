/*
 * Finds the texts for controls: the nearest source attached to a widget or its parents answers, or
 * a shared empty one after a logged warning. The plist source turns the current locale into a
 * language, looks the key up in that language's cached table or the English one, and brands the
 * result. The cache fills during const lookups, so a mutex guards it.
 */
#include "Mac/CorvUIControls/UIStrings.h"

#include <QLoggingCategory>
#include <QWidget>
#include <filesystem>

#include "Mac/Common/AppKitAdditions/NSColor+Hex.h"
#include "Mac/Common/FoundationAdditions/Locale.h"
#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/CorvUIControls/WidgetAttachment.h"
#include "Platform/plist/File.h"

namespace corv::ui {

void UIStrings::attach(QWidget& widget, std::shared_ptr<const UIStrings> strings) {
  WidgetAttachment<UIStrings>::attach(widget, std::move(strings));
}

namespace {

Q_LOGGING_CATEGORY(texts, "corvane.uicontrols.texts")

std::optional<QString> hexOf(const QColor& colour) {
  if (!colour.isValid()) return std::nullopt;
  // Colours held in another model, such as HSV, are converted first so the components passed on
  // are RGB.
  const QColor rgb = colour.toRgb();
  return QString::fromStdString(Hex::hex(corv::Color{rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()}));
}

// What a control handed no texts reads: nothing to translate with, and no brand.
class NoTexts final : public UIStrings {
 public:
  std::optional<QString> XlocalizedStringForKey(const QString&, const QString&) const override { return std::nullopt; }
  QString brandedString(const QString& text) const override { return text; }
  QString brandName(bool) const override { return {}; }
  QString localeIdentifier() const override { return {}; }
  std::optional<QString> hex(const QColor& colour) const override { return hexOf(colour); }
};

}  // namespace

const UIStrings& UIStrings::of(const QWidget& widget) {
  if (const UIStrings* strings = WidgetAttachment<UIStrings>::find(widget)) return *strings;
  // The topmost parent is looked up just for the warning, to name the window that lacks a source.
  const QWidget* top = &widget;
  while (top->parentWidget()) top = top->parentWidget();
  qCWarning(texts) << "a control shows no texts: its window was handed none:" << widget.metaObject()->className()
                   << widget.objectName() << "in" << top->metaObject()->className() << top->objectName();
  static const NoTexts none;
  return none;
}

PlistStringTables::PlistStringTables(QString folder, corv::BrandDomains domains)
    : folder_(std::move(folder)), domains_(std::move(domains)) {}

QString PlistStringTables::localeIdentifier() const {
  return QString::fromStdString(corv::Locale::current().identifier());
}

// Call with mutex_ held. The returned reference stays good while other tables are added, because
// inserting into a std::map doesn't move its elements.
const PlistStringTables::Table& PlistStringTables::table(const QString& language, const QString& name) const {
  auto found = tables_.find({language, name});
  if (found != tables_.end()) return found->second;
  Table table;
  const std::filesystem::path path = (folder_ + "/" + language + ".lproj/" + name + ".plist").toStdString();
  if (auto file = plist::readPropertyListFile(path)) {
    // A file whose root is not a dictionary leaves the table unset, the same as an unreadable one;
    // entries that are not strings are left out.
    if (const plist::Dictionary* strings = file->asDict()) {
      table.emplace();
      for (const plist::Entry& entry : *strings)
        if (const std::string* text = entry.value.asString())
          (*table)[QString::fromStdString(entry.key)] = QString::fromStdString(*text);
    }
  }
  // An unset table is stored too, so a missing file is not looked for again on the next lookup.
  return tables_.emplace(std::make_pair(language, name), std::move(table)).first->second;
}

std::optional<QString> PlistStringTables::XlocalizedStringForKey(const QString& key, const QString& name) const {
  // Table names are the product's own; anything that could leave the folder is refused.
  auto unsafe = [](const QString& part) { return part.isEmpty() || part.contains(QChar('/')) || part.startsWith(QChar('.')); };
  if (unsafe(name)) return std::nullopt;
  const QString identifier = localeIdentifier();
  // "ja_JP" gives "ja" and "zh-Hans_CN" gives "zh". An empty identifier gives an empty language,
  // which the loop skips on its way to "en".
  const QString language = identifier.section(QChar('_'), 0, 0).section(QChar('-'), 0, 0);
  std::lock_guard<std::mutex> guard(mutex_);
  for (const QString& candidate : {language, QStringLiteral("en")}) {
    if (unsafe(candidate)) continue;
    const Table& strings = table(candidate, name);
    if (!strings) continue;
    auto found = strings->find(key);
    // English stands in for a missing table, not for a missing key: once a table is found, its
    // answer is final.
    if (found == strings->end()) return std::nullopt;
    return brandedString(found->second);
  }
  return std::nullopt;
}

QString PlistStringTables::brandedString(const QString& text) const {
  return QString::fromStdString(Branded::brandedString(text.toStdString(), corv::Locale::current(), domains_));
}

// The region comes from the argument alone, unlike brandedString, which follows the current
// locale.
QString PlistStringTables::brandName(bool japan) const {
  return QString::fromStdString(Branded::brandName(corv::Locale(japan ? "ja_JP" : "en_US")));
}

std::optional<QString> PlistStringTables::hex(const QColor& colour) const { return hexOf(colour); }

}  // namespace corv::ui
