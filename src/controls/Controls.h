// Controls as models: they hold the state, a view (if any) draws it and feeds user input back.
#pragma once

#include "Classes.h"

#include <string>

struct TRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
};

// What a drawing layer implements for one control; every call is a "this changed, redraw it".
class TControlView {
public:
    virtual ~TControlView() = default;
    virtual void BoundsChanged() {}
    virtual void TextChanged() {}
    virtual void StateChanged() {}
    // List controls: entries and the selected index.
    virtual void RowsReplaced(int /*first*/, int /*count*/) {}
    virtual void RowsInserted(int /*first*/, int /*count*/) {}
    virtual void RowsReset() {}
    virtual void SelectionChanged() {}
};

// What a drawing layer draws a control as: the one table both windows are made from.
enum class TControlKind {
    Button,       // a push button with a caption
    CheckBox,     // a check box with a caption
    Edit,         // a single-line edit box
    ListBox,      // a list of entries, one selected
    DropDownList, // entries in a drop-down list, one selected
};

class TControl : public TComponent {
public:
    using TComponent::TComponent;

    virtual TControlKind Kind() const = 0;

    const TRect& BoundsRect() const { return bounds_; }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

    // The caption of a button or check box, the text of an edit box: one text, one setter, so
    // a control that reacts to a new text (TextReplaced) does so however the text was set.
    const std::string& Caption() const { return text_; }
    void SetCaption(const std::string& text);
    const std::string& Text() const { return text_; }
    void SetText(const std::string& text) { SetCaption(text); }
    // The text as a window shows it: on one line, every byte of it visible (ShownName).
    std::string ShownText() const;

    int TabOrder = -1;
    bool TabStop = true;

    // Called once the control's window exists (a view is attached or the form runs headless).
    virtual void CreateWnd() {}

    // The drawing layer attaches itself here; null when the control has no view.
    TControlView* View() const { return view_; }
    void SetView(TControlView* view) { view_ = view; }

protected:
    template <typename F> void Notify(F f) {
        if (view_) (view_->*f)();
    }
    // Called by SetCaption once the text is replaced, before the view is told.
    virtual void TextReplaced() {}

private:
    TRect bounds_;
    std::string text_;
    TControlView* view_ = nullptr;
};

class TButton : public TControl {
public:
    using TControl::TControl;
    TControlKind Kind() const override { return TControlKind::Button; }
    TNotifyEvent OnClick;
    // A click by the mouse, Space or Enter.
    virtual void Click();
};

class TCheckBox : public TControl {
public:
    using TControl::TControl;
    TControlKind Kind() const override { return TControlKind::CheckBox; }
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);

private:
    bool checked_ = false;
};

// Single-line edit box. Text typed by the user only changes the text itself.
class TEdit : public TControl {
public:
    using TControl::TControl;
    TControlKind Kind() const override { return TControlKind::Edit; }
    // Whether all of the text is selected: set by SelectAll, cleared by a new text, by typing
    // and by the user's own selection of less than all of it (a click into the box). Until the
    // user works in the box the program's selection stays, whatever the window system does with
    // the selection of a box that has no focus.
    bool AllSelected() const { return allSelected_; }
    void SelectAll();
    // Text entered by the user in the view.
    void UserEdit(const std::string& text);
    // The user changed the selection in the view (mouse, keys): all of the text, or less.
    void UserSelect(bool all);

private:
    void TextReplaced() override { allSelected_ = false; }

    bool allSelected_ = false;
};

// Common ground of the list box, the file and directory lists and the drive selector: indexed
// entries and at most one selected entry (-1 when none). Writes to Items keep the selected
// position and raise no event.
class TCustomListControl : public TControl, private TListChangeSink {
public:
    explicit TCustomListControl(TComponent* AOwner) : TControl(AOwner), items_(*this) {}

    TListStrings& Items() { return items_; }
    const TListStrings& Items() const { return items_; }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    // An entry as a window shows it (ShownName).
    std::string ShownItem(int index) const;

    // The user moved the selection (click, arrow keys, choosing in a drop-down list). A list of
    // single selection keeps its entry: a choice of none (-1: Control+click or Control+Space on
    // the selected entry) or of a row it does not have is no choice and changes nothing. Where
    // the list keeps another entry than the one the user chose, its view is told to show the
    // selection again.
    void UserSelect(int index);
    // The user opened the selected entry (Enter).
    virtual void UserOpen() {}
    // A double click on the entry at index, or on no entry (-1): that entry is chosen first, as
    // a click chooses it, and then the selected entry is opened. Whatever was selected before
    // (by the keys, by an earlier click that the system paired with this one) is not opened.
    void UserDoubleClick(int index);

protected:
    // A choice of the user of one of the entries.
    virtual void DoUserSelect(int index) { SetItemIndex(index); }

private:
    void RowsReplaced(int first, int count) override;
    void RowsInserted(int first, int count) override;
    void RowsReset() override;

    TListStrings items_;
    int itemIndex_ = -1;
};

class TCustomListBox : public TCustomListControl {
public:
    using TCustomListControl::TCustomListControl;
    TControlKind Kind() const override { return TControlKind::ListBox; }
    int ItemHeight = 13;
};

class TListBox : public TCustomListBox {
public:
    using TCustomListBox::TCustomListBox;
};
