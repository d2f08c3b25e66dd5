// One widget per control: it draws the control's model and hands user input back to it.
#pragma once

#include "Forms.h"

#include <QAbstractListModel>

class QWidget;

namespace qtui {

// Creates the widget for a control as a child of parent, attached to the control as its view. A
// kind of control that no view draws is a fault of the program: std::logic_error.
QWidget* CreateControlWidget(TControl& control, TApplication& application, QWidget* parent);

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

// How a name (bytes, maybe not valid UTF-8) is shown: what it holds, on one line.
QString DisplayText(const std::string& bytes);

} // namespace qtui
