#pragma once
// The texts the controls show but do not own: localized strings by key, the regional
// brand name and branded texts, and colours as "#RRGGBB". A window is handed its source
// (attach) and every control inside it reads that one. A control in a window handed none
// is a fault of the window's making: it is logged, and the control reads no texts (its keys
// stay as they are, its brand is blank) rather than texts made for no window. Tests hand
// their windows a table.

#include <QColor>
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "Mac/Common/FoundationAdditions/NSString+Branded.h"

class QWidget;

namespace corv::ui {

class UIStrings {
 public:
  virtual ~UIStrings() = default;
  // The localized string for a key, brand tokens already replaced; nullopt without one.
  virtual std::optional<QString> XlocalizedStringForKey(const QString& key, const QString& table) const = 0;
  // The text with its brand and domain tokens replaced.
  virtual QString brandedString(const QString& text) const = 0;
  // The brand name of the region (Japan or elsewhere).
  virtual QString brandName(bool japan) const = 0;
  // The user's locale identifier ("en_US", "ja_JP").
  virtual QString localeIdentifier() const = 0;
  // "#RRGGBB"; nullopt for a colour that cannot be converted.
  virtual std::optional<QString> hex(const QColor& colour) const = 0;

  // Hands `strings` to `widget` and everything inside it (its children and the popups it
  // parents), for as long as the widget lives; null takes a source handed before back.
  static void attach(QWidget& widget, std::shared_ptr<const UIStrings> strings);
  // The source handed to the nearest of the widget and its parents. When none was, the
  // fault is logged (naming the widget) and the source returned has no strings and no
  // brand: every key reads as none, texts come back unchanged, the brand name is empty.
  static const UIStrings& of(const QWidget& widget);
};

// The product's source: string tables read from "<folder>/<language>.lproj/<table>.plist"
// (the language of LANG, else "en"), each read once and then kept; brand and hex from the
// common additions, the web domains the ones it is made with.
class PlistStringTables : public UIStrings {
 public:
  PlistStringTables(QString folder, corv::BrandDomains domains);
  std::optional<QString> XlocalizedStringForKey(const QString& key, const QString& table) const override;
  QString brandedString(const QString& text) const override;
  QString brandName(bool japan) const override;
  QString localeIdentifier() const override;
  std::optional<QString> hex(const QColor& colour) const override;

 private:
  using Table = std::optional<std::map<QString, QString>>;
  const Table& table(const QString& language, const QString& name) const;

  QString folder_;
  const corv::BrandDomains domains_;
  mutable std::mutex mutex_;
  mutable std::map<std::pair<QString, QString>, Table> tables_;
};

}  // namespace corv::ui
