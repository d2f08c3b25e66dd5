#include "ControlViews.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace qtui {

ButtonView::ButtonView(TButton& button, TApplication& app, QWidget* parent)
    : View(button, app, parent), button_(button) {
    setText(Shown(button.ShownText()));
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { Guarded([this] { button_.Click(); }); });
}

void ButtonView::TextChanged() {
    setText(Shown(button_.ShownText()));
}

void ButtonView::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
        animateClick();
        return;
    }
    QPushButton::keyPressEvent(e);
}

CheckBoxView::CheckBoxView(TCheckBox& box, TApplication& app, QWidget* parent)
    : View(box, app, parent), box_(box) {
    setText(Shown(box.ShownText()));
    setChecked(box.Checked());
    connect(this, &QCheckBox::toggled, this,
            [this](bool on) { Guarded([this, on] { box_.SetChecked(on); }); });
}

void CheckBoxView::TextChanged() {
    setText(Shown(box_.ShownText()));
}

void CheckBoxView::StateChanged() {
    const QSignalBlocker blocker(this);
    setChecked(box_.Checked());
}

EditView::EditView(TEdit& edit, TApplication& app, QWidget* parent)
    : View(edit, app, parent), edit_(edit) {
    setText(Shown(edit.ShownText()));
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        Guarded([this, text] { edit_.UserEdit(text.toStdString()); });
    });
    // A selection changed in a focused box is the user's; one changed in a box without focus is
    // the window system's (Qt drops it on focus out and shortly after the window shows): the
    // model's selection is shown again then.
    connect(this, &QLineEdit::selectionChanged, this, [this] {
        if (syncing_) return;
        if (hasFocus())
            Guarded([this, all = AllShownSelected()] { edit_.UserSelect(all); });
        else if (edit_.AllSelected() && !AllShownSelected())
            StateChanged();
    });
}

void EditView::TextChanged() {
    // What the user typed comes back as the model's text: leave the cursor and the undo history
    // alone then.
    const QString shown = Shown(edit_.ShownText());
    if (shown == text()) return;
    const QSignalBlocker blocker(this);
    setText(shown);
}

void EditView::StateChanged() {
    if (!edit_.AllSelected()) return;
    const QScopedValueRollback<bool> syncing(syncing_, true);
    selectAll();
}

namespace {

// Rows of the list's own item height, as the list box model sets it.
class FixedRowDelegate final : public QStyledItemDelegate {
public:
    FixedRowDelegate(const TCustomListBox& list, QObject* parent)
        : QStyledItemDelegate(parent), list_(list) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), list_.ItemHeight};
    }

private:
    const TCustomListBox& list_;
};

} // namespace

ListBoxView::ListBoxView(TCustomListBox& list, TApplication& app, QWidget* parent)
    : EntriesView(list, app, parent), list_(list) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setItemDelegate(new FixedRowDelegate(list, this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Only a row the user selects is a choice: the focus cursor that Qt puts on the first row
    // when the list is tabbed into without a selection is not. What the user took away
    // (Control+click) goes to the model as a choice of none; the view then shows whatever the
    // model kept.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (syncing_) return;
                const int row =
                    selected.indexes().isEmpty() ? -1 : selected.indexes().first().row();
                Guarded([this, row] { list_.UserSelect(row); });
            });
    SelectionChanged();
}

void ListBoxView::SelectionChanged() {
    const QScopedValueRollback<bool> syncing(syncing_, true);
    const QModelIndex index = model_.index(list_.ItemIndex());
    if (index.isValid()) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    } else {
        selectionModel()->clear();
    }
    viewport()->update();
}

void ListBoxView::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Open();
        return;
    }
    QListView::keyPressEvent(e);
}

void ListBoxView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QListView::mouseDoubleClickEvent(e);
        return;
    }
    // The first press of a double click may come as this event alone, without a press.
    if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
    const QModelIndex index = indexAt(e->position().toPoint());
    Guarded([this, row = index.isValid() ? index.row() : -1] { list_.UserDoubleClick(row); });
}

void ListBoxView::Open() {
    Guarded([this] { list_.UserOpen(); });
}

ComboBoxView::ComboBoxView(TCustomListControl& list, TApplication& app, QWidget* parent)
    : EntriesView(list, app, parent), list_(list) {
    connect(this, &QComboBox::activated, this,
            [this](int row) { Guarded([this, row] { list_.UserSelect(row); }); });
    SelectionChanged();
}

void ComboBoxView::SelectionChanged() {
    const QSignalBlocker blocker(this);
    setCurrentIndex(list_.ItemIndex());
}

} // namespace qtui
