#pragma once
// The open panel's filter: desktop entries whose application already has a profile are shown
// but cannot be chosen.

#include <QSortFilterProxyModel>

#include <functional>
#include <string>

namespace prefpane {

class AppSSOpenPanelProxyModel : public QSortFilterProxyModel {
 public:
  explicit AppSSOpenPanelProxyModel(std::function<bool(const std::string& path)> enabled, QObject* parent = nullptr)
      : QSortFilterProxyModel(parent), enabled_(std::move(enabled)) {}

  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::function<bool(const std::string&)> enabled_;
};

}  // namespace prefpane
