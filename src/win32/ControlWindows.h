// One system control per control of a form: it shows the control's model and hands the user's
// input back to it, inside the application's dispatch guard.
#pragma once

#include "FileCtrl.h"
#include "Forms.h"

#include "SystemHeaders.h"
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

// The messages of a list box or of a combo box's list that the entries are kept with.
struct ListMessages {
    UINT Reset, Add, Insert, Delete, SetSelection, GetSelection, InitStorage;
    int Error;
};

// Common part of the list box and the drop-down list: the entries kept in step with the model.
// Appends and replacements are gathered while the list does not redraw and written when the loop
// is idle, so a hundred thousand entries written one by one cost one drawing.
class EntriesWindow : public ControlWindow {
public:
    void RowsReplaced(int first, int count) override;
    void RowsInserted(int first, int count) override;
    void RowsReset() override;
    void SelectionChanged() override;
    void Thaw() override;

protected:
    EntriesWindow(TCustomListControl& list, FormWindow& form, int id, const wchar_t* className,
                  DWORD style, DWORD exStyle, const ListMessages& messages);
    // The user chose an entry in the system control.
    void UserChose();
    int ShownSelection() const;

    TCustomListControl& list_;

private:
    void Freeze();
    // Adds the model's rows from first on; returns how many the system control took.
    int Append(int first, int count);
    void Write(int row);

    const ListMessages& messages_;
    int shown_ = 0;             // the entries the system control holds
    std::vector<int> replaced_; // rows below shown_ that the model has replaced meanwhile
    bool frozen_ = false;
};

class ListBoxWindow final : public EntriesWindow {
public:
    ListBoxWindow(TCustomListBox& list, FormWindow& form, int id);
    void Command(int code) override;
    bool Enter(const MSG& message) override;

private:
    // The row under the point of the message being handled, or -1 where no entry is.
    int RowAtMessagePoint() const;
};

class ComboBoxWindow final : public EntriesWindow {
public:
    ComboBoxWindow(TCustomListControl& list, FormWindow& form, int id);
    void BoundsChanged() override;
    void Command(int code) override;

protected:
    int ExtraHeight() const override;
};

} // namespace win32ui
