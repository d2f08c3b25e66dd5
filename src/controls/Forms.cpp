/*
 * Keeps a form's controls placed, ordered for the keyboard and scaled to the screen, and starts
 * the application around its main form. The form holds no list of controls: tab order, content
 * size, scaling and window creation each filter the owned components again, so they follow
 * whatever the form owns at that moment. Scaling happens in CreateForm, before Run has the host
 * show the form and create the control windows. That first step goes through the queue, so an
 * error in it comes back to the report callback given in the constructor and ends in the host's
 * error box.
 */
#include "Forms.h"

#include "Paths.h"
#include "SysUtils.h"
#include "TextCase.h"

#include <algorithm>

TForm::~TForm() {
    // A separate vector, so the loop does not walk the form's own component list while controls
    // are being destroyed.
    const auto controls = Controls();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        DestroyComponent(*it);
    DestroyComponents();
}

void TForm::Arrange(TControl& control, const TControlLayout& row) {
    control.Name = row.Name;
    control.SetBounds(row.Left, row.Top, row.Width, row.Height);
    control.TabOrder = row.TabOrder;
    control.SetCaption(row.Caption);
}

std::vector<TControl*> TForm::Controls() const {
    std::vector<TControl*> controls;
    for (auto* c : Components())
        if (auto* control = dynamic_cast<TControl*>(c)) controls.push_back(control);
    return controls;
}

std::vector<TControl*> TForm::TabOrderList() const {
    std::vector<TControl*> list;
    for (auto* c : Controls())
        if (c->TabStop && c->TabOrder >= 0) list.push_back(c);
    // Stable, so controls with the same TabOrder keep their creation order.
    std::stable_sort(list.begin(), list.end(),
                     [](auto* a, auto* b) { return a->TabOrder < b->TabOrder; });
    return list;
}

TControl* TForm::NextInTabOrder(const TControl* from, bool forward) const {
    const auto list = TabOrderList();
    if (list.empty()) return nullptr;
    const auto at = std::find(list.begin(), list.end(), from);
    if (at == list.end()) return forward ? list.front() : list.back();
    const auto index = static_cast<std::size_t>(at - list.begin());
    // Stepping back adds size - 1 because the index is unsigned: with three controls, from index
    // 0, (0 + 2) % 3 gives 2, the last.
    return list[(index + (forward ? 1 : list.size() - 1)) % list.size()];
}

TControl* TForm::FirstActivation() {
    if (activated_) return nullptr;
    // Set before the list is looked at, so a form without tab stops uses up its first activation
    // too.
    activated_ = true;
    const auto list = TabOrderList();
    return list.empty() ? nullptr : list.front();
}

int TForm::ContentWidth() const {
    int right = 0;
    for (auto* c : Controls())
        right = std::max(right, c->BoundsRect().Right());
    return right;
}

int TForm::ContentHeight() const {
    int bottom = 0;
    for (auto* c : Controls())
        bottom = std::max(bottom, c->BoundsRect().Bottom());
    return bottom;
}

int MulDiv(int x, int numerator, int denominator) {
    long long product = static_cast<long long>(x) * numerator;
    long long divisor = denominator;
    // The sign moves to the product, so that half is added away from zero. For -11 * 120 / 96 the
    // product is -1320; less 48 it is -1368, and the division truncates to -14. The denominator
    // must not be zero.
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    const long long half = divisor / 2;
    return static_cast<int>((product >= 0 ? product + half : product - half) / divisor);
}

void TForm::ScaleToScreen(const TScreenMetrics& screen) {
    if (!Scaled || screen.PixelsPerInch == PixelsPerInch) return;
    Font.Height = MulDiv(Font.Height, screen.PixelsPerInch, PixelsPerInch);
    // Measured with the font already resized. Bounds follow the ratio of text heights, not of
    // resolutions; without a measuring function only the font changes.
    const int newTextHeight = screen.TextHeight ? screen.TextHeight(Font) : TextHeight;
    if (newTextHeight != TextHeight) {
        auto scale = [&](int v) { return MulDiv(v, newTextHeight, TextHeight); };
        ClientWidth = scale(ClientWidth);
        ClientHeight = scale(ClientHeight);
        for (auto* c : Controls()) {
            const TRect r = c->BoundsRect();
            const int left = scale(r.Left), top = scale(r.Top);
            // Edges are scaled, not widths, so controls that touch still touch. From 13 to 16,
            // left 10 and right 85 become 12 and 105: width 93, where scaling 75 alone would give
            // 92.
            c->SetBounds(left, top, scale(r.Right()) - left, scale(r.Bottom()) - top);
            if (auto* list = dynamic_cast<TCustomListBox*>(c))
                list->ItemHeight = scale(list->ItemHeight);
        }
        // Only after the loop: scale reads TextHeight as its divisor.
        TextHeight = newTextHeight;
    }
    PixelsPerInch = screen.PixelsPerInch;
}

void TForm::CreateHandles() {
    for (auto* c : Controls())
        c->CreateWnd();
}

bool TApplicationHost::ServeWhile(platform::PendingCall& call, Clock::time_point) {
    platform::CallAwaiter::Default().Await(call);
    return true;
}

TApplication::TApplication(TApplicationHost& host, const std::string& exeName)
    : TComponent(nullptr), host_(host), title_(TitleFromExeName(exeName)),
      queue_(host, [this](const std::string& message) {
          // Messages hold file names, shown as every other name is.
          host_.ShowErrorBox(ShownName(title_), ShownName(ErrorReportText(message)));
      }) {}

TApplication::~TApplication() = default;

void TApplication::Run() {
    if (!mainForm_) return;
    // The first reading is an event of its own: it may wait on the system with the window on
    // the screen, and what comes meanwhile is handled after it.
    host_.Run(*mainForm_, [this] { Dispatch([this] { mainForm_->CreateHandles(); }); });
}

std::string TitleFromExeName(const std::string& exeName) {
    std::string name = platform::ExtractFileName(exeName);
    name = name.substr(0, name.find('.'));
    // The first character, all bytes of it, stays as it is; every letter after it is lowered.
    std::size_t first = name.empty() ? 0 : 1;
    // Skips UTF-8 continuation bytes (10xxxxxx), so a multi-byte first character is not split.
    while (first < name.size() && (static_cast<unsigned char>(name[first]) & 0xC0) == 0x80)
        ++first;
    return name.substr(0, first) + LowerCase(std::string_view(name).substr(first));
}

std::string ErrorReportText(const std::string& message) {
    // "Out of memory" gains a full stop, while a message ending in "." or "!" stays as it is. The
    // cast makes bytes above 127 compare as large values where char is signed.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}
