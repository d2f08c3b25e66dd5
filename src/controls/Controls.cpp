/*
 * Changes a control's state first and then tells the view, if one is attached, so a view that
 * reads back sees the new values. The program calls the setters, while the User methods carry
 * input from the view. A list's entries report their changes through the Rows methods, which pass
 * them on.
 */
#include "Controls.h"

#include "TextCase.h"

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    bounds_ = {ALeft, ATop, AWidth, AHeight};
    Notify(&TControlView::BoundsChanged);
}

void TControl::SetCaption(const std::string& text) {
    text_ = text;
    // Comes before the notice so that an edit box has already dropped its full selection when the
    // view redraws.
    TextReplaced();
    Notify(&TControlView::TextChanged);
}

std::string TControl::ShownText() const {
    return ShownName(text_);
}

void TButton::Click() {
    if (OnClick) OnClick(this);
}

void TCheckBox::SetChecked(bool checked) {
    checked_ = checked;
    Notify(&TControlView::StateChanged);
}

void TEdit::SelectAll() {
    allSelected_ = true;
    Notify(&TControlView::StateChanged);
}

void TEdit::UserEdit(const std::string& text) {
    SetText(text);
}

void TEdit::UserSelect(bool all) {
    allSelected_ = all;
}

std::string TCustomListControl::ShownItem(int index) const {
    return ShownName(items_[index]);
}

void TCustomListControl::UserSelect(int index) {
    if (index >= 0 && index < items_.Count()) DoUserSelect(index);
    // The window shows the user's choice; the list may have kept another entry.
    if (ItemIndex() != index) Notify(&TControlView::SelectionChanged);
}

void TCustomListControl::UserDoubleClick(int index) {
    UserSelect(index);
    UserOpen();
}

void TCustomListControl::SetItemIndex(int index) {
    // Keeps itemIndex_ either at -1 or on an existing entry.
    if (index < -1 || index >= items_.Count()) index = -1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    Notify(&TControlView::SelectionChanged);
}

void TCustomListControl::RowsReplaced(int first, int count) {
    if (View()) View()->RowsReplaced(first, count);
}

void TCustomListControl::RowsInserted(int first, int count) {
    if (View()) View()->RowsInserted(first, count);
}

void TCustomListControl::RowsReset() {
    // The old position means nothing among the new entries. No SelectionChanged follows, so a view
    // has to take the lost selection from RowsReset.
    itemIndex_ = -1;
    if (View()) View()->RowsReset();
}
