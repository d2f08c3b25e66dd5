// The entries of a list control as a Qt list model, and how the texts of controls are shown.
#pragma once

#include "Controls.h"

#include <QAbstractListModel>
#include <string>

namespace qtui {

// The entries of a list control as a Qt list model, read in place (no copy per row).
class ListEntriesModel final : public QAbstractListModel {
public:
    explicit ListEntriesModel(TCustomListControl& list, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void RowsReplaced(int first, int count);
    void RowsInserted(int first, int count);
    void RowsReset();

private:
    TCustomListControl& list_;
    int rows_ = 0; // the count the attached views know of
};

// A text as the models say it is shown (valid UTF-8, on one line), for Qt.
QString Shown(const std::string& shown);

} // namespace qtui
