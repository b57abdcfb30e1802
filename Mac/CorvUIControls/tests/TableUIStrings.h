#pragma once
// Strings for tests: a table of localized strings per table name and a locale that the
// test sets, handed to the calls and windows of the test.

#include <QWidget>
#include <map>

#include "Mac/CorvUIControls/UIStrings.h"

class TableUIStrings : public corv::ui::UIStrings {
 public:
  std::map<std::pair<QString, QString>, QString> strings;  // (table, key) -> text
  QString locale = QStringLiteral("en_US");

  std::optional<QString> XlocalizedStringForKey(const QString& key, const QString& table) const override {
    auto found = strings.find({table, key});
    if (found == strings.end()) return std::nullopt;
    return found->second;
  }
  QString brandedString(const QString& text) const override {
    QString result = text;
    return result.replace(QStringLiteral("%CorvBrand%"), brandName(locale.contains(QStringLiteral("JP"))));
  }
  QString brandName(bool japan) const override { return japan ? QStringLiteral("Corvanu") : QStringLiteral("Corvane"); }
  QString localeIdentifier() const override { return locale; }
  std::optional<QString> hex(const QColor& colour) const override {
    if (!colour.isValid()) return std::nullopt;
    return colour.name(QColor::HexRgb).toUpper();
  }
};

// A test's table, which it hands to what it makes.
struct TestUIStrings {
  std::shared_ptr<TableUIStrings> table = std::make_shared<TableUIStrings>();
  void handTo(QWidget& window) const { corv::ui::UIStrings::attach(window, table); }
};
