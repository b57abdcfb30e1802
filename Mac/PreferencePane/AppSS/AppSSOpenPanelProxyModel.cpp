#include "Mac/PreferencePane/AppSS/AppSSOpenPanelProxyModel.h"

#include <QFileSystemModel>

namespace prefpane {

Qt::ItemFlags AppSSOpenPanelProxyModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
  const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
  if (!files || !enabled_) return flags;
  const QModelIndex source = mapToSource(index);
  if (files->isDir(source)) return flags;
  if (!enabled_(files->filePath(source).toStdString())) flags &= ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return flags;
}

}  // namespace prefpane
