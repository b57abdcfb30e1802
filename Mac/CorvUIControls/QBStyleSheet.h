#pragma once
// A named look: fonts, colours, sizes and spacings for the styled controls, and the
// process-wide registry of named sheets that the library fills once when it is loaded.
//
// Registered sheets are shared: everyone who looks one up gets the same object, so
// changing a registered sheet changes the look for every later user. A caller that
// needs a variant derives its own sheet (QBStyleSheet(ancestor)), which is a snapshot.

#include <QColor>
#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "Mac/CorvUIControls/TextAttributes.h"

class QWidget;

class QBStyleSheet {
 public:
  using Registry = std::map<QString, std::shared_ptr<QBStyleSheet>>;

  // A sheet without values (every property unset, both switches NO).
  QBStyleSheet() = default;
  // initWithAncestor: a copy of every property of the ancestor; nullptr gives no values.
  explicit QBStyleSheet(const QBStyleSheet* ancestor);

  // The registry, filled with the built-in sheets on first use.
  static const Registry& styleSheets();
  // The registered sheet of that name; nullptr for an empty or unknown name.
  static std::shared_ptr<QBStyleSheet> styleSheetForKey(const QString& name);
  // The sheet that applies to a widget: the nearest widget up the parent chain (the
  // widget itself first) whose "styleSheetKey" property names a registered sheet; at
  // the top of a chain that climbed, "defaultStyleSheet"; for a widget without parent,
  // the sheet named by `defaultName` (nullptr when that is not registered), or
  // "defaultStyleSheet" when no default is given.
  static std::shared_ptr<QBStyleSheet> styleSheetForView(const QWidget* view,
                                                         const std::optional<QString>& defaultName = std::nullopt);
  // The name of the dynamic property a widget carries to select a sheet for everything inside it.
  static constexpr const char* kStyleSheetKeyProperty = "styleSheetKey";

  // The names of all properties of a sheet.
  static std::set<QString> propertyNames();

  // The built-in sheets; each call builds a new sheet (the registered ones are built once).
  static std::shared_ptr<QBStyleSheet> defaultStyleSheet();
  static std::shared_ptr<QBStyleSheet> ignoreStyleSheet();
  static std::shared_ptr<QBStyleSheet> travexHostViewStyleSheet();
  static std::shared_ptr<QBStyleSheet> buttonRowStyleSheet();
  static std::shared_ptr<QBStyleSheet> modalSheetStyleSheet();
  static std::shared_ptr<QBStyleSheet> popUpButtonStyleSheet();
  static std::shared_ptr<QBStyleSheet> applicationsButtonStyleSheet();
  static std::shared_ptr<QBStyleSheet> assignmentSubPopUpStyleSheet();
  static std::shared_ptr<QBStyleSheet> deviceViewStyleSheet();
  static std::shared_ptr<QBStyleSheet> onBoardingModalSheetStyleSheet();
  static std::shared_ptr<QBStyleSheet> mainButtonStyleSheet();
  static std::shared_ptr<QBStyleSheet> cianoTextStyleSheet();
  static std::shared_ptr<QBStyleSheet> secondaryButtonStyleSheet();
  static std::shared_ptr<QBStyleSheet> secondaryBlackButtonStyleSheet();
  static std::shared_ptr<QBStyleSheet> clearBackgroundButtonStyleSheet();

  bool operator==(const QBStyleSheet& other) const;

  // A property's value by name: QString, QColor, double, TextAttributes (as a QVariant
  // holding it) or bool; an invalid QVariant when unset or when no such property exists.
  QVariant valueForKey(const QString& name) const;

#define CORV_SHEET_ACCESSORS(name, Name, Type)                      \
  const Type& name() const { return name##_; }                      \
  void set##Name(Type value) { name##_ = std::move(value); }
#define CORV_SHEET_STRING(name, Name) CORV_SHEET_ACCESSORS(name, Name, std::optional<QString>)
#define CORV_SHEET_COLOR(name, Name) CORV_SHEET_ACCESSORS(name, Name, std::optional<QColor>)
#define CORV_SHEET_NUMBER(name, Name) CORV_SHEET_ACCESSORS(name, Name, std::optional<double>)
#define CORV_SHEET_ATTRS(name, Name) CORV_SHEET_ACCESSORS(name, Name, std::optional<corv::ui::TextAttributes>)
#define CORV_SHEET_BOOL(name, Name)                  \
  bool name() const { return name##_; }              \
  void set##Name(bool value) { name##_ = value; }
#include "Mac/CorvUIControls/QBStyleSheetProperties.def"
#undef CORV_SHEET_STRING
#undef CORV_SHEET_COLOR
#undef CORV_SHEET_NUMBER
#undef CORV_SHEET_ATTRS
#undef CORV_SHEET_BOOL
#undef CORV_SHEET_ACCESSORS

 private:
#define CORV_SHEET_STRING(name, Name) std::optional<QString> name##_;
#define CORV_SHEET_COLOR(name, Name) std::optional<QColor> name##_;
#define CORV_SHEET_NUMBER(name, Name) std::optional<double> name##_;
#define CORV_SHEET_ATTRS(name, Name) std::optional<corv::ui::TextAttributes> name##_;
#define CORV_SHEET_BOOL(name, Name) bool name##_ = false;
#include "Mac/CorvUIControls/QBStyleSheetProperties.def"
#undef CORV_SHEET_STRING
#undef CORV_SHEET_COLOR
#undef CORV_SHEET_NUMBER
#undef CORV_SHEET_ATTRS
#undef CORV_SHEET_BOOL
};
