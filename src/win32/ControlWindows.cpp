#include "ControlWindows.h"

#include "FormWindow.h"
#include "WideText.h"

#include <algorithm>
#include <stdexcept>

namespace win32ui {

namespace {

// A window's text as UTF-8.
std::string TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return platform::win32::TypedUtf8(text);
}

void SetText(HWND window, const std::string& text) {
    SetWindowTextW(window, platform::win32::ShownWide(text).c_str());
}

constexpr ListMessages ListBoxMessages{LB_RESETCONTENT, LB_ADDSTRING, LB_INSERTSTRING,
                                       LB_DELETESTRING, LB_SETCURSEL, LB_GETCURSEL,
                                       LB_INITSTORAGE,  LB_ERR};
constexpr ListMessages ComboBoxMessages{CB_RESETCONTENT, CB_ADDSTRING, CB_INSERTSTRING,
                                        CB_DELETESTRING, CB_SETCURSEL, CB_GETCURSEL,
                                        CB_INITSTORAGE,  CB_ERR};

// Rows a drop-down list shows when it is open.
constexpr int DroppedRows = 8;

} // namespace

ControlWindow::ControlWindow(TControl& control, FormWindow& form, int id, const wchar_t* className,
                             DWORD style, DWORD exStyle)
    : control_(control), form_(form) {
    window_ = CreateWindowExW(
        exStyle, className, L"", style | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0,
        form.Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(form.Handle(), GWLP_HINSTANCE)), nullptr);
    if (!window_) throw std::runtime_error("cannot create the window of " + control.Name);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(form.Font()), FALSE);
    // Stored order is stacking order: each control created later lies above the earlier ones.
    SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    control.SetView(this);
}

ControlWindow::~ControlWindow() {
    control_.SetView(nullptr);
    if (IsWindow(window_)) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

void ControlWindow::BoundsChanged() {
    const TRect& r = control_.BoundsRect();
    const POINT scroll = form_.Scroll();
    SetWindowPos(window_, nullptr, r.Left - scroll.x, r.Top - scroll.y, r.Width,
                 r.Height + ExtraHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void ControlWindow::Guarded(const std::function<void()>& handler) {
    form_.Guarded(handler);
}

namespace {

std::unique_ptr<ControlWindow> Window(TControl& control, FormWindow& form, int id) {
    switch (control.Kind()) {
    case TControlKind::Button:
        return std::make_unique<ButtonWindow>(static_cast<TButton&>(control), form, id);
    case TControlKind::CheckBox:
        return std::make_unique<CheckBoxWindow>(static_cast<TCheckBox&>(control), form, id);
    case TControlKind::Edit:
        return std::make_unique<EditWindow>(static_cast<TEdit&>(control), form, id);
    case TControlKind::ListBox:
        return std::make_unique<ListBoxWindow>(static_cast<TCustomListBox&>(control), form, id);
    case TControlKind::DropDownList:
        return std::make_unique<ComboBoxWindow>(static_cast<TCustomListControl&>(control), form,
                                                id);
    }
    throw std::logic_error("no system control draws the control " + control.Name);
}

} // namespace

std::unique_ptr<ControlWindow> CreateControlWindow(TControl& control, FormWindow& form, int id) {
    std::unique_ptr<ControlWindow> view = Window(control, form, id);
    view->BoundsChanged();
    return view;
}

// A push button, never the window's default one: Space (the button itself) and Enter click it.
ButtonWindow::ButtonWindow(TButton& button, FormWindow& form, int id)
    : ControlWindow(button, form, id, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0), button_(button) {
    TextChanged();
}

void ButtonWindow::TextChanged() {
    SetText(window_, button_.ShownText());
}

void ButtonWindow::Command(int code) {
    if (code == BN_CLICKED) Guarded([this] { button_.Click(); });
}

bool ButtonWindow::Enter(const MSG& message) {
    // A held key clicks once.
    if ((message.lParam & (1L << 30)) == 0) SendMessageW(window_, BM_CLICK, 0, 0);
    return true;
}

CheckBoxWindow::CheckBoxWindow(TCheckBox& box, FormWindow& form, int id)
    : ControlWindow(box, form, id, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0), box_(box) {
    TextChanged();
    StateChanged();
}

void CheckBoxWindow::TextChanged() {
    SetText(window_, box_.ShownText());
}

void CheckBoxWindow::StateChanged() {
    SendMessageW(window_, BM_SETCHECK, box_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckBoxWindow::Command(int code) {
    if (code != BN_CLICKED) return;
    const bool checked = SendMessageW(window_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    Guarded([this, checked] { box_.SetChecked(checked); });
}

EditWindow::EditWindow(TEdit& edit, FormWindow& form, int id)
    : ControlWindow(edit, form, id, L"EDIT", ES_AUTOHSCROLL | ES_LEFT | WS_TABSTOP,
                    WS_EX_CLIENTEDGE),
      edit_(edit) {
    TextChanged();
}

void EditWindow::TextChanged() {
    // What the user typed comes back as the model's text: the caret and the undo stay then.
    const std::string shown = edit_.ShownText();
    if (TextOf(window_) == shown) return;
    syncing_ = true;
    SetText(window_, shown);
    syncing_ = false;
}

void EditWindow::StateChanged() {
    if (edit_.AllSelected()) SendMessageW(window_, EM_SETSEL, 0, -1);
}

void EditWindow::Command(int code) {
    if (code != EN_CHANGE || syncing_) return;
    Guarded([this, text = TextOf(window_)] { edit_.UserEdit(text); });
}

bool EditWindow::AllShownSelected() const {
    DWORD start = 0, end = 0;
    SendMessageW(window_, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    const auto length = static_cast<DWORD>(GetWindowTextLengthW(window_));
    return length > 0 && start == 0 && end == length;
}

void EditWindow::TabbedInto() {
    // Entered by the keyboard, the box selects all of its text.
    SendMessageW(window_, EM_SETSEL, 0, -1);
    Guarded([this] { edit_.UserSelect(AllShownSelected()); });
}

void EditWindow::AfterInput(const MSG& message) {
    // The user's selection, by the mouse or the keys, in the focused box.
    switch (message.message) {
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_KEYUP:
        break;
    case WM_MOUSEMOVE:
        if ((message.wParam & MK_LBUTTON) != 0) break;
        return;
    default:
        return;
    }
    if (GetFocus() != window_) return;
    const bool all = AllShownSelected();
    if (all != edit_.AllSelected()) Guarded([this, all] { edit_.UserSelect(all); });
}

EntriesWindow::EntriesWindow(TCustomListControl& list, FormWindow& form, int id,
                             const wchar_t* className, DWORD style, DWORD exStyle,
                             const ListMessages& messages)
    : ControlWindow(list, form, id, className, style, exStyle), list_(list), messages_(messages) {}

void EntriesWindow::Freeze() {
    if (frozen_) return;
    frozen_ = true;
    SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
    form_.ScheduleThaw();
}

void EntriesWindow::RowsReplaced(int first, int count) {
    Freeze();
    for (int row = first; row < first + count && row < shown_; ++row)
        replaced_.push_back(row);
}

void EntriesWindow::RowsInserted(int first, int count) {
    if (first < shown_) {
        // Entries are only ever appended; anything else is shown anew.
        RowsReset();
        return;
    }
    (void)count;
    Freeze();
}

void EntriesWindow::RowsReset() {
    Freeze();
    replaced_.clear();
    SendMessageW(window_, messages_.Reset, 0, 0);
    shown_ = 0;
    Thaw();
}

int EntriesWindow::Append(int first, int count) {
    if (count <= 0) return 0;
    std::size_t bytes = 0;
    for (int row = first; row < first + count; ++row)
        bytes += list_.Items()[row].size() + 1; // a hint: a shown entry may take more
    SendMessageW(window_, messages_.InitStorage, static_cast<WPARAM>(count),
                 static_cast<LPARAM>(bytes * sizeof(wchar_t)));
    // A list the system lets grow no further shows what it took; the next thaw tries the rest.
    for (int row = first; row < first + count; ++row)
        if (SendMessageW(window_, messages_.Add, 0,
                         reinterpret_cast<LPARAM>(
                             platform::win32::ShownWide(list_.ShownItem(row)).c_str())) < 0)
            return row - first;
    return count;
}

void EntriesWindow::Write(int row) {
    SendMessageW(window_, messages_.Delete, static_cast<WPARAM>(row), 0);
    SendMessageW(
        window_, messages_.Insert, static_cast<WPARAM>(row),
        reinterpret_cast<LPARAM>(platform::win32::ShownWide(list_.ShownItem(row)).c_str()));
}

void EntriesWindow::Thaw() {
    if (!frozen_) return;
    const bool listBox = messages_.Reset == LB_RESETCONTENT;
    const LRESULT top = listBox ? SendMessageW(window_, LB_GETTOPINDEX, 0, 0) : 0;
    std::sort(replaced_.begin(), replaced_.end());
    replaced_.erase(std::unique(replaced_.begin(), replaced_.end()), replaced_.end());
    const bool replacedAny = !replaced_.empty();
    for (const int row : replaced_)
        Write(row);
    replaced_.clear();
    shown_ += Append(shown_, list_.Items().Count() - shown_);
    frozen_ = false;
    SelectionChanged();
    if (listBox && replacedAny) SendMessageW(window_, LB_SETTOPINDEX, top, 0);
    SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
}

void EntriesWindow::SelectionChanged() {
    // While entries wait to be written, the selection is shown with them.
    if (frozen_) return;
    SendMessageW(window_, messages_.SetSelection, static_cast<WPARAM>(list_.ItemIndex()), 0);
}

int EntriesWindow::ShownSelection() const {
    const LRESULT index = SendMessageW(window_, messages_.GetSelection, 0, 0);
    return index == messages_.Error ? -1 : static_cast<int>(index);
}

void EntriesWindow::UserChose() {
    const int row = ShownSelection();
    Guarded([this, row] { list_.UserSelect(row); });
}

ListBoxWindow::ListBoxWindow(TCustomListBox& list, FormWindow& form, int id)
    : EntriesWindow(list, form, id, L"LISTBOX",
                    LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE,
                    ListBoxMessages) {
    // After the font, which sets the height of a plain list's rows.
    SendMessageW(window_, LB_SETITEMHEIGHT, 0, MAKELPARAM(list.ItemHeight, 0));
}

void ListBoxWindow::Command(int code) {
    if (code == LBN_SELCHANGE) UserChose();
    // A double click opens the entry it is on: the system's list does not choose it when the
    // double click's first press pairs with an earlier click, after which the keys may have
    // moved the selection. Held and replayed, it is on the entry it was made on.
    if (code == LBN_DBLCLK)
        Guarded([this, row = RowAtMessagePoint()] { list_.UserDoubleClick(row); });
}

int ListBoxWindow::RowAtMessagePoint() const {
    POINT p = form_.MessagePoint();
    ScreenToClient(window_, &p);
    RECT client{};
    GetClientRect(window_, &client);
    if (!PtInRect(&client, p)) return -1;
    // From the rows' fixed height: LB_ITEMFROMPOINT counts rows in 16 bits only.
    const LRESULT height = SendMessageW(window_, LB_GETITEMHEIGHT, 0, 0);
    const LRESULT top = SendMessageW(window_, LB_GETTOPINDEX, 0, 0);
    const LRESULT count = SendMessageW(window_, LB_GETCOUNT, 0, 0);
    if (height <= 0 || top < 0 || count <= 0) return -1;
    const LRESULT row = top + (p.y - client.top) / height;
    return row < count ? static_cast<int>(row) : -1;
}

bool ListBoxWindow::Enter(const MSG&) {
    Guarded([this] { list_.UserOpen(); });
    return true;
}

ComboBoxWindow::ComboBoxWindow(TCustomListControl& list, FormWindow& form, int id)
    : EntriesWindow(list, form, id, L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0,
                    ComboBoxMessages) {}

void ComboBoxWindow::BoundsChanged() {
    EntriesWindow::BoundsChanged();
    // The closed box stands as high as the control: its selection field takes what the frame
    // leaves. Measured, not computed: what a set field height comes to differs between systems.
    LRESULT field = SendMessageW(window_, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    for (int attempt = 0; attempt < 3 && field != CB_ERR; ++attempt) {
        RECT closed{};
        GetWindowRect(window_, &closed);
        const int off = control_.BoundsRect().Height - static_cast<int>(closed.bottom - closed.top);
        if (off == 0 || field + off <= 0) break;
        field += off;
        SendMessageW(window_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
}

int ComboBoxWindow::ExtraHeight() const {
    const LRESULT row = SendMessageW(window_, CB_GETITEMHEIGHT, 0, 0);
    return DroppedRows * (row == CB_ERR ? 13 : static_cast<int>(row)) + 2;
}

void ComboBoxWindow::Command(int code) {
    if (code == CBN_SELCHANGE) UserChose();
}

} // namespace win32ui
