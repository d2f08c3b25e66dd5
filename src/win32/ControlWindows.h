// One system control per control of a form: it shows the control's model and hands the user's
// input back to it, inside the application's dispatch guard.
#pragma once

#include "FileCtrl.h"
#include "Forms.h"

#include "SystemHeaders.h"
#include <optional>
#include <string>
#include <vector>

namespace win32ui {

class FormWindow;

class ControlWindow : public TControlView {
public:
    ~ControlWindow() override;
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;

    HWND Handle() const { return window_; }
    TControl& Control() const { return control_; }

    void BoundsChanged() override;

    // A notification the control sent its parent (WM_COMMAND).
    virtual void Command(int /*code*/) {}
    // Enter pressed while the control has the focus; true when it acts on it.
    virtual bool Enter(const MSG& /*message*/) { return false; }
    // The control was given the focus by Tab.
    virtual void TabbedInto() {}
    // An input message the control has handled.
    virtual void AfterInput(const MSG& /*message*/) {}
    // Resumes a list's drawing held during changes of its entries.
    virtual void Thaw() {}
    // An owner-drawn entry to draw (WM_DRAWITEM); true when drawn.
    virtual bool DrawItem(const DRAWITEMSTRUCT& /*item*/) { return false; }
    // A character typed in a list that leaves the search to its owner (WM_CHARTOITEM): the row to
    // go to, -1 for the system's own handling, -2 for none.
    virtual LRESULT CharToItem(wchar_t /*typed*/, int /*caret*/) { return -1; }

protected:
    // id: the control's number among the form's children (its place in stored order, from 1).
    ControlWindow(TControl& control, FormWindow& form, int id, const wchar_t* className,
                  DWORD style, DWORD exStyle);
    // Height the system control is given beyond the control's own (a drop-down list's).
    virtual int ExtraHeight() const { return 0; }
    void Guarded(const std::function<void()>& handler);

    TControl& control_;
    FormWindow& form_;
    HWND window_ = nullptr;
};

// Creates the system control for a control of a form.
std::unique_ptr<ControlWindow> CreateControlWindow(TControl& control, FormWindow& form, int id);

class ButtonWindow final : public ControlWindow {
public:
    ButtonWindow(TButton& button, FormWindow& form, int id);
    void TextChanged() override;
    void Command(int code) override;
    bool Enter(const MSG& message) override;

private:
    TButton& button_;
};

class CheckBoxWindow final : public ControlWindow {
public:
    CheckBoxWindow(TCheckBox& box, FormWindow& form, int id);
    void TextChanged() override;
    void StateChanged() override;
    void Command(int code) override;

private:
    TCheckBox& box_;
};

class EditWindow final : public ControlWindow {
public:
    EditWindow(TEdit& edit, FormWindow& form, int id);
    void TextChanged() override;
    void StateChanged() override;
    void Command(int code) override;
    void TabbedInto() override;
    void AfterInput(const MSG& message) override;

private:
    bool AllShownSelected() const;

    TEdit& edit_;
    bool syncing_ = false; // showing the model's text, not taking the user's
};

// The messages of a list box or of a combo box's list that the selection is kept with.
struct ListMessages {
    UINT SetSelection, GetSelection;
    int Error;
};

// Common part of the list box and the drop-down list: the entries kept in step with the model.
// Changes are gathered while the list does not redraw and shown when the loop is idle, so a
// hundred thousand entries written one by one cost one drawing.
class EntriesWindow : public ControlWindow {
public:
    void SelectionChanged() override;

protected:
    EntriesWindow(TCustomListControl& list, FormWindow& form, int id, const wchar_t* className,
                  DWORD style, DWORD exStyle, const ListMessages& messages);
    // Holds the drawing until the form thaws its lists.
    void Freeze();
    // Shows the selection and resumes the drawing held since Freeze.
    void Resume();
    // The user chose an entry in the system control.
    void UserChose();
    int ShownSelection() const;

    TCustomListControl& list_;
    bool frozen_ = false;

private:
    const ListMessages& messages_;
};

// A list box that holds no entries of its own: it counts the model's rows and draws each from
// the model when it is shown, so a hundred thousand entries cost neither a message nor a copy
// each. Its texts are read as a list box's are (LB_GETTEXT, from any program), and a typed
// letter goes to the next entry that begins with it, as in the system's own lists.
class ListBoxWindow final : public EntriesWindow {
public:
    ListBoxWindow(TCustomListBox& list, FormWindow& form, int id);
    ~ListBoxWindow() override;
    void RowsReplaced(int first, int count) override;
    void RowsInserted(int first, int count) override;
    void RowsReset() override;
    void Thaw() override;
    void Command(int code) override;
    bool Enter(const MSG& message) override;
    bool DrawItem(const DRAWITEMSTRUCT& item) override;
    LRESULT CharToItem(wchar_t typed, int caret) override;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l);
    // The shown text of a row the system control counts, or none.
    std::optional<std::wstring> RowText(WPARAM row) const;
    // The row under the point of the message being handled, or -1 where no entry is.
    int RowAtMessagePoint() const;

    WNDPROC systemProc_ = nullptr;
    int shown_ = 0;            // the rows the system control counts
    bool replacedAny_ = false; // rows it counts were replaced since the last thaw
};

class ComboBoxWindow final : public EntriesWindow {
public:
    ComboBoxWindow(TCustomListControl& list, FormWindow& form, int id);
    void RowsReplaced(int first, int count) override;
    void RowsInserted(int first, int count) override;
    void RowsReset() override;
    void Thaw() override;
    void BoundsChanged() override;
    void Command(int code) override;

protected:
    int ExtraHeight() const override;

private:
    bool changed_ = false; // the entries differ from the model's since the last thaw
};

} // namespace win32ui
