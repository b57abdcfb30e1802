#include "Mac/PreferencePane/AppSS/AppSSOpenPanelProxyModel.h"

#include <QFileInfo>
#include <QFileSystemModel>

namespace prefpane {

Qt::ItemFlags AppSSOpenPanelProxyModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
  // The file dialog's model names each row's file under its file-path role.
  const QString path = index.data(QFileSystemModel::FilePathRole).toString();
  if (!enabled_ || path.isEmpty() || QFileInfo(path).isDir()) return flags;
  if (!enabled_(path.toStdString())) flags &= ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return flags;
}

}  // namespace prefpane
