// One widget per control: it draws the control's model and hands user input back to it.
#pragma once

#include "EntriesModel.h"
#include "Forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace qtui {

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
    ButtonView(TButton& button, TApplication& app, QWidget* parent);
    void TextChanged() override;

protected:
    // A focused button is clicked by Enter as well as Space.
    void keyPressEvent(QKeyEvent* e) override;

private:
    TButton& button_;
};

class CheckBoxView final : public View<QCheckBox> {
public:
    CheckBoxView(TCheckBox& box, TApplication& app, QWidget* parent);
    void TextChanged() override;
    void StateChanged() override;

protected:
    // The whole control takes the click, not only its mark and caption.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    TCheckBox& box_;
};

class EditView final : public View<QLineEdit> {
public:
    EditView(TEdit& edit, TApplication& app, QWidget* parent);
    void TextChanged() override;
    void StateChanged() override;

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

class ListBoxView final : public EntriesView<QListView> {
public:
    ListBoxView(TCustomListBox& list, TApplication& app, QWidget* parent);
    // Shows the model's selection; the view's own reactions (drawing, accessibility events)
    // run, but it is not reported back to the model as a choice of the user.
    void SelectionChanged() override;

protected:
    // Enter opens the selected entry; other keys move the selection.
    void keyPressEvent(QKeyEvent* e) override;
    // A double click chooses the entry under the pointer and opens it. Qt's own handling would
    // open what it last saw pressed, even when the keys have moved the selection since.
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void Open();
    // The selected row the view shows, -1 for none.

    TCustomListBox& list_;
    bool syncing_ = false;
};

class ComboBoxView final : public EntriesView<QComboBox> {
public:
    ComboBoxView(TCustomListControl& list, TApplication& app, QWidget* parent);
    void SelectionChanged() override;

private:
    TCustomListControl& list_;
};

} // namespace qtui
