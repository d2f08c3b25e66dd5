#include "ControlWindows.h"

#include "FormWindow.h"
#include "WideText.h"

#include <algorithm>
#include <stdexcept>

namespace win32ui {

namespace {

// A window's text as UTF-8.
std::string TextOf(HWND window) {
    // The extra character is room for the terminating null; the resize below cuts the text to the
    // count really copied, which excludes it.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return platform::win32::TypedUtf8(text);
}

void SetText(HWND window, const std::string& text) {
    SetWindowTextW(window, platform::win32::ShownWide(text).c_str());
}

constexpr ListMessages ListBoxMessages{LB_SETCURSEL, LB_GETCURSEL, LB_ERR};
constexpr ListMessages ComboBoxMessages{CB_SETCURSEL, CB_GETCURSEL, CB_ERR};

// Rows a drop-down list shows when it is open.
constexpr int DroppedRows = 8;

} // namespace

ControlWindow::ControlWindow(TControl& control, FormWindow& form, int id, const wchar_t* className,
                             DWORD style, DWORD exStyle)
    : control_(control), form_(form) {
    // The window starts with no size. CreateControlWindow gives it its bounds once the object is
    // complete, because a virtual call from this constructor would not reach a derived class's
    // ExtraHeight or BoundsChanged.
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
    // Windows destroys child windows with their parent, so the handle may already be dead here.
    // For a live one the back pointer is cleared first, so that messages sent during destruction
    // do not lead to this half-destroyed object.
    if (IsWindow(window_)) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

void ControlWindow::BoundsChanged() {
    const TRect& r = control_.BoundsRect();
    const POINT scroll = form_.Scroll();
    // Model bounds are in unscrolled form coordinates: a control at Left 100 on a form scrolled by
    // 30 is placed at 70.
    SetWindowPos(window_, nullptr, r.Left - scroll.x, r.Top - scroll.y, r.Width,
                 r.Height + ExtraHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void ControlWindow::Guarded(const std::function<void()>& handler) {
    form_.Guarded(handler);
}

namespace {

// The casts are unchecked: each Kind must be reported only by a control of the class it is cast to
// here.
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

// Mouse, Space and the BM_CLICK sent by Enter all end in this notification, so every click takes
// the same guarded path.
void ButtonWindow::Command(int code) {
    if (code == BN_CLICKED) Guarded([this] { button_.Click(); });
}

bool ButtonWindow::Enter(const MSG& message) {
    // A held key clicks once.
    if ((message.lParam & (1L << 30)) == 0) SendMessageW(window_, BM_CLICK, 0, 0);
    // A repeated key is reported as handled too, though it clicks nothing.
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
    // BM_SETCHECK sends no BN_CLICKED, so showing the model's state does not come back as user
    // input.
    SendMessageW(window_, BM_SETCHECK, box_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckBoxWindow::Command(int code) {
    if (code != BN_CLICKED) return;
    // An automatic check box has already flipped its mark when it notifies, so this reads the new
    // state. It is captured by value, as the guard decides when the handler runs.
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
    // Setting the text makes the edit control send EN_CHANGE before the call returns; the flag
    // keeps Command from taking that for typing.
    syncing_ = true;
    SetText(window_, shown);
    syncing_ = false;
}

void EditWindow::StateChanged() {
    // Nothing is sent when the model's flag is off: clearing the selection here would disturb a
    // partial one the user has made.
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
    // An empty box does not count as selected, although its start and end both equal its length.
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
        // A move matters only while the left button is held, when it may be dragging a selection.
        if ((message.wParam & MK_LBUTTON) != 0) break;
        return;
    default:
        return;
    }
    if (GetFocus() != window_) return;
    const bool all = AllShownSelected();
    // The model hears only of a change, not of each key or mouse move.
    if (all != edit_.AllSelected()) Guarded([this, all] { edit_.UserSelect(all); });
}

// The message table is kept by reference, so it must outlive the window; the two constant tables
// above do.
EntriesWindow::EntriesWindow(TCustomListControl& list, FormWindow& form, int id,
                             const wchar_t* className, DWORD style, DWORD exStyle,
                             const ListMessages& messages)
    : ControlWindow(list, form, id, className, style, exStyle), list_(list), messages_(messages) {}

// Only the first change of a burst stops the drawing and schedules a thaw; later ones join it.
void EntriesWindow::Freeze() {
    if (frozen_) return;
    frozen_ = true;
    SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
    form_.ScheduleThaw();
}

void EntriesWindow::Resume() {
    frozen_ = false;
    SelectionChanged();
    SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
}

void EntriesWindow::SelectionChanged() {
    // While entries wait to be shown, the selection is shown with them.
    if (frozen_) return;
    // An index of -1 clears the selection. The message sends no selection notification, so this
    // does not return through UserChose.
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

// Owner-drawn rows of fixed height over no data of the list's own. The style also says it holds
// strings, once made: the list itself keeps no data, and a program that reads its texts across
// processes is then handed them whole.
ListBoxWindow::ListBoxWindow(TCustomListBox& list, FormWindow& form, int id)
    : EntriesWindow(list, form, id, L"LISTBOX",
                    LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_NODATA | LBS_OWNERDRAWFIXED |
                        LBS_WANTKEYBOARDINPUT | WS_VSCROLL | WS_TABSTOP,
                    WS_EX_CLIENTEDGE, ListBoxMessages) {
    SetWindowLongW(window_, GWL_STYLE, GetWindowLongW(window_, GWL_STYLE) | LBS_HASSTRINGS);
    systemProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    // After the font, which sets the height of a plain list's rows.
    SendMessageW(window_, LB_SETITEMHEIGHT, 0, MAKELPARAM(list.ItemHeight, 0));
}

ListBoxWindow::~ListBoxWindow() {
    if (IsWindow(window_) && systemProc_)
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(systemProc_));
}

LRESULT CALLBACK ListBoxWindow::Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<ListBoxWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && (message == LB_GETTEXT || message == LB_GETTEXTLEN)) {
        const std::optional<std::wstring> text = self->RowText(w);
        if (!text) return LB_ERR;
        if (message == LB_GETTEXT) {
            if (l == 0) return LB_ERR;
            std::copy(text->c_str(), text->c_str() + text->size() + 1,
                      reinterpret_cast<wchar_t*>(l));
        }
        return static_cast<LRESULT>(text->size());
    }
    // Once its object has let it go, the class's own procedure.
    const WNDPROC system = self ? self->systemProc_
                                : reinterpret_cast<WNDPROC>(GetClassLongPtrW(window, GCLP_WNDPROC));
    return CallWindowProcW(system, window, message, w, l);
}

std::optional<std::wstring> ListBoxWindow::RowText(WPARAM row) const {
    if (row >= static_cast<WPARAM>(shown_)) return std::nullopt;
    return platform::win32::ShownWide(list_.ShownItem(static_cast<int>(row)));
}

void ListBoxWindow::RowsReplaced(int first, int count) {
    Freeze();
    if (first < shown_ && count > 0) replacedAny_ = true;
}

void ListBoxWindow::RowsInserted(int first, int count) {
    if (first < shown_) {
        // Entries are only ever appended; anything else is shown anew.
        RowsReset();
        return;
    }
    (void)count;
    Freeze();
}

void ListBoxWindow::RowsReset() {
    Freeze();
    replacedAny_ = false;
    SendMessageW(window_, LB_RESETCONTENT, 0, 0);
    shown_ = 0;
    Thaw();
}

void ListBoxWindow::Thaw() {
    if (!frozen_) return;
    const LRESULT top = SendMessageW(window_, LB_GETTOPINDEX, 0, 0);
    // A list the system lets grow no further keeps what it had; the next thaw tries again.
    const int count = list_.Items().Count();
    if (count != shown_ && SendMessageW(window_, LB_SETCOUNT, static_cast<WPARAM>(count), 0) >= 0)
        shown_ = count;
    Resume();
    // Rows written anew leave the list where it was scrolled to.
    if (replacedAny_) SendMessageW(window_, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    replacedAny_ = false;
}

bool ListBoxWindow::DrawItem(const DRAWITEMSTRUCT& item) {
    // As the system draws a plain list's row: the text one pixel in, on the selection's colours
    // when selected, grey when the list is disabled, and the focus rectangle around the caret.
    RECT r = item.rcItem;
    const bool focus = (item.itemState & ODS_FOCUS) != 0;
    if (item.itemID == static_cast<UINT>(-1) || item.itemAction == ODA_FOCUS) {
        if (item.itemAction & ODA_FOCUS) DrawFocusRect(item.hDC, &r);
        return true;
    }
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    COLORREF text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    if (item.itemState & ODS_DISABLED) text = GetSysColor(COLOR_GRAYTEXT);
    const COLORREF oldText = SetTextColor(item.hDC, text);
    const COLORREF oldBack =
        SetBkColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const std::wstring shown = RowText(item.itemID).value_or(std::wstring());
    ExtTextOutW(item.hDC, r.left + 1, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, shown.c_str(),
                static_cast<UINT>(shown.size()), nullptr);
    SetBkColor(item.hDC, oldBack);
    SetTextColor(item.hDC, oldText);
    if (focus) DrawFocusRect(item.hDC, &r);
    return true;
}

LRESULT ListBoxWindow::CharToItem(wchar_t typed, int caret) {
    // The next row after the caret, round to it, whose text begins with the letter in any case.
    if (shown_ <= 0 || typed < L' ') return -2;
    for (int step = 1; step <= shown_; ++step) {
        const int row = ((caret < 0 ? -1 : caret) + step) % shown_;
        const std::wstring text = *RowText(static_cast<WPARAM>(row));
        if (!text.empty() && CompareStringOrdinal(text.c_str(), 1, &typed, 1, TRUE) == CSTR_EQUAL)
            return row;
    }
    return -2;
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

// A drop-down list holds few entries (the volumes): a change writes them all anew.
void ComboBoxWindow::RowsReplaced(int, int) {
    Freeze();
    changed_ = true;
}

void ComboBoxWindow::RowsInserted(int first, int count) {
    RowsReplaced(first, count);
}

void ComboBoxWindow::RowsReset() {
    Freeze();
    changed_ = true;
    Thaw();
}

void ComboBoxWindow::Thaw() {
    if (!frozen_) return;
    if (changed_) {
        SendMessageW(window_, CB_RESETCONTENT, 0, 0);
        for (int row = 0; row < list_.Items().Count(); ++row)
            SendMessageW(
                window_, CB_ADDSTRING, 0,
                reinterpret_cast<LPARAM>(platform::win32::ShownWide(list_.ShownItem(row)).c_str()));
        changed_ = false;
    }
    Resume();
}

void ComboBoxWindow::BoundsChanged() {
    EntriesWindow::BoundsChanged();
    // The closed box stands as high as the control: its selection field takes what the frame
    // leaves. Measured, not computed: what a set field height comes to differs between systems.
    LRESULT field = SendMessageW(window_, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    // An item index of -1 means the selection field. If the control is 24 high and the closed box
    // measures 21, a field of 15 becomes 18, and the next pass measures again. Three passes bound
    // the loop should the system never settle on the exact height.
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
    // A combo box's window height includes its opened list, so this is added to the control's
    // height. Rows 15 high give 8 * 15 + 2 = 122; if the height cannot be read, 13 is used, giving
    // 106.
    return DroppedRows * (row == CB_ERR ? 13 : static_cast<int>(row)) + 2;
}

void ComboBoxWindow::Command(int code) {
    if (code == CBN_SELCHANGE) UserChose();
}

} // namespace win32ui
