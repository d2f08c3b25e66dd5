/*
 * Serves a list control's entries to Qt's views straight from the control, while rows_ holds the
 * count those views have been told.
 */
#include "EntriesModel.h"

namespace qtui {

QString Shown(const std::string& shown) {
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

ListEntriesModel::ListEntriesModel(TCustomListControl& list, QObject* parent)
    : QAbstractListModel(parent), list_(list), rows_(list.Items().Count()) {}

int ListEntriesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

QVariant ListEntriesModel::data(const QModelIndex& index, int role) const {
    // The list may already hold fewer entries than rows_ says, so the row is checked against the
    // list itself.
    if (!index.isValid() || index.row() >= list_.Items().Count()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return Shown(list_.ShownItem(index.row()));
    return {};
}

void ListEntriesModel::RowsReplaced(int first, int count) {
    emit dataChanged(index(first), index(first + count - 1));
}

// rows_ changes only between begin and end, as Qt requires: first 5 and count 2 announce rows 5
// and 6.
void ListEntriesModel::RowsInserted(int first, int count) {
    beginInsertRows({}, first, first + count - 1);
    rows_ += count;
    endInsertRows();
}

void ListEntriesModel::RowsReset() {
    beginResetModel();
    rows_ = list_.Items().Count();
    endResetModel();
}

} // namespace qtui
