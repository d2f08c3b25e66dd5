#include "ControlViews.h"

#include "FileCtrl.h"
#include "QtHost.h"
#include "TextCase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <stdexcept>

namespace qtui {

QString DisplayText(const std::string& bytes) {
    const std::string shown = ShownName(bytes);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

ListEntriesModel::ListEntriesModel(TCustomListControl& list, QObject* parent)
    : QAbstractListModel(parent), list_(list), rows_(list.Items().Count()) {}

int ListEntriesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

QVariant ListEntriesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= list_.Items().Count()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return DisplayText(list_.Items()[index.row()]);
    return {};
}

void ListEntriesModel::RowsReplaced(int first, int count) {
    emit dataChanged(index(first), index(first + count - 1));
}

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

namespace {

// Common part of every control's widget: place, name and the application's dispatch guard.
template <typename Widget> class View : public Widget, public TControlView {
public:
    View(TControl& control, TApplication& application, QWidget* parent)
        : Widget(parent), control_(control), application_(application) {
        this->setObjectName(QString::fromStdString(control.Name));
        // Buttons and check boxes are named by their captions; the other controls by their names.
        if (dynamic_cast<TButton*>(&control) == nullptr &&
            dynamic_cast<TCheckBox*>(&control) == nullptr)
            this->setAccessibleName(this->objectName());
        this->setAccessibleDescription(this->objectName());
        BoundsChanged();
        control.SetView(this);
    }
    ~View() override { control_.SetView(nullptr); }

    void BoundsChanged() override {
        const TRect& r = control_.BoundsRect();
        this->setGeometry(r.Left, r.Top, r.Width, r.Height);
    }

protected:
    template <typename F> void Guarded(F f) { application_.Dispatch(f); }
    TControl& control_;
    TApplication& application_;
};

class ButtonView final : public View<QPushButton> {
public:
    ButtonView(TButton& button, TApplication& app, QWidget* parent)
        : View(button, app, parent), button_(button) {
        setText(DisplayText(button.Caption()));
        setAutoDefault(false);
        setDefault(false);
        connect(this, &QPushButton::clicked, this,
                [this] { Guarded([this] { button_.Click(); }); });
    }
    void TextChanged() override { setText(DisplayText(button_.Caption())); }

protected:
    // A focused button is clicked by Enter as well as Space.
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
            animateClick();
            return;
        }
        QPushButton::keyPressEvent(e);
    }

private:
    TButton& button_;
};

class CheckBoxView final : public View<QCheckBox> {
public:
    CheckBoxView(TCheckBox& box, TApplication& app, QWidget* parent)
        : View(box, app, parent), box_(box) {
        setText(DisplayText(box.Caption()));
        setChecked(box.Checked());
        connect(this, &QCheckBox::toggled, this,
                [this](bool on) { Guarded([this, on] { box_.SetChecked(on); }); });
    }
    void TextChanged() override { setText(DisplayText(box_.Caption())); }
    void StateChanged() override {
        const QSignalBlocker blocker(this);
        setChecked(box_.Checked());
    }

protected:
    // The whole control takes the click, not only its mark and caption.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    TCheckBox& box_;
};

class EditView final : public View<QLineEdit> {
public:
    EditView(TEdit& edit, TApplication& app, QWidget* parent)
        : View(edit, app, parent), edit_(edit) {
        setText(DisplayText(edit.Text()));
        connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
            Guarded([this, text] { edit_.UserEdit(text.toStdString()); });
        });
        // A selection changed in a focused box is the user's; one changed in a box without focus
        // is the window system's (Qt drops it on focus out and shortly after the window shows):
        // the model's selection is shown again then.
        connect(this, &QLineEdit::selectionChanged, this, [this] {
            if (syncing_) return;
            if (hasFocus())
                Guarded([this, all = AllShownSelected()] { edit_.UserSelect(all); });
            else if (edit_.AllSelected() && !AllShownSelected())
                StateChanged();
        });
    }
    void TextChanged() override {
        // What the user typed comes back as the model's text: leave the cursor and the undo
        // history alone then.
        const QString shown = DisplayText(edit_.Text());
        if (shown == text()) return;
        const QSignalBlocker blocker(this);
        setText(shown);
    }
    void StateChanged() override {
        if (!edit_.AllSelected()) return;
        const QScopedValueRollback<bool> syncing(syncing_, true);
        selectAll();
    }

private:
    bool AllShownSelected() const { return hasSelectedText() && selectedText() == text(); }

    TEdit& edit_;
    bool syncing_ = false; // showing the model's selection, not taking the user's
};

// Common part of the list controls' widgets: the entries as a model, kept in step with the list.
template <typename Widget> class EntriesView : public View<Widget> {
public:
    EntriesView(TCustomListControl& list, TApplication& app, QWidget* parent)
        : View<Widget>(list, app, parent), model_(list, this) {
        this->setModel(&model_);
    }

    void RowsReplaced(int first, int count) override { model_.RowsReplaced(first, count); }
    void RowsInserted(int first, int count) override { model_.RowsInserted(first, count); }
    void RowsReset() override {
        model_.RowsReset();
        this->SelectionChanged();
    }

protected:
    ListEntriesModel model_;
};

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

class ListBoxView final : public EntriesView<QListView> {
public:
    ListBoxView(TCustomListBox& list, TApplication& app, QWidget* parent)
        : EntriesView(list, app, parent), list_(list) {
        setSelectionMode(QAbstractItemView::SingleSelection);
        setUniformItemSizes(true);
        setItemDelegate(new FixedRowDelegate(list, this));
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Only a row the user selects is a choice: the focus cursor that Qt puts on the first
        // row when the list is tabbed into without a selection is not. What the user took away
        // (Control+click) goes to the model as a choice of none; the view then shows whatever
        // the model kept.
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this](const QItemSelection& selected) {
                    if (syncing_) return;
                    const int row =
                        selected.indexes().isEmpty() ? -1 : selected.indexes().first().row();
                    Guarded([this, row] {
                        list_.UserSelect(row);
                        if (ShownRow() != list_.ItemIndex()) SelectionChanged();
                    });
                });
        connect(this, &QListView::doubleClicked, this, [this] { Open(); });
        SelectionChanged();
    }

    // Shows the model's selection; the view's own reactions (drawing, accessibility events)
    // run, but it is not reported back to the model as a choice of the user.
    void SelectionChanged() override {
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

protected:
    // Enter opens the selected entry, as a double click does; other keys move the selection.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            Open();
            return;
        }
        QListView::keyPressEvent(e);
    }

private:
    void Open() {
        Guarded([this] { list_.UserOpen(); });
    }
    // The selected row the view shows, -1 for none.
    int ShownRow() const {
        const QModelIndexList rows = selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    TCustomListBox& list_;
    bool syncing_ = false;
};

class ComboBoxView final : public EntriesView<QComboBox> {
public:
    ComboBoxView(TCustomListControl& list, TApplication& app, QWidget* parent)
        : EntriesView(list, app, parent), list_(list) {
        connect(this, &QComboBox::activated, this,
                [this](int row) { Guarded([this, row] { list_.UserSelect(row); }); });
        SelectionChanged();
    }

    void SelectionChanged() override {
        const QSignalBlocker blocker(this);
        setCurrentIndex(list_.ItemIndex());
    }

private:
    TCustomListControl& list_;
};

} // namespace

QWidget* CreateControlWidget(TControl& control, TApplication& app, QWidget* parent) {
    QWidget* widget = nullptr;
    if (auto* button = dynamic_cast<TButton*>(&control))
        widget = new ButtonView(*button, app, parent);
    else if (auto* box = dynamic_cast<TCheckBox*>(&control))
        widget = new CheckBoxView(*box, app, parent);
    else if (auto* edit = dynamic_cast<TEdit*>(&control))
        widget = new EditView(*edit, app, parent);
    else if (auto* drives = dynamic_cast<TDriveComboBox*>(&control))
        widget = new ComboBoxView(*drives, app, parent);
    else if (auto* list = dynamic_cast<TCustomListBox*>(&control))
        widget = new ListBoxView(*list, app, parent);
    else
        throw std::logic_error("no view draws the control " + control.Name);
    widget->setFocusPolicy(control.TabStop ? Qt::StrongFocus : Qt::NoFocus);
    return widget;
}

} // namespace qtui
