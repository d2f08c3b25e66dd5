#include "Forms.h"

#include "Paths.h"
#include "SysUtils.h"
#include "TextCase.h"

#include <algorithm>
#include <new>

TForm::~TForm() {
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
    return list[(index + (forward ? 1 : list.size() - 1)) % list.size()];
}

TControl* TForm::FirstActivation() {
    if (activated_) return nullptr;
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
    const int newTextHeight = screen.TextHeight ? screen.TextHeight(Font) : TextHeight;
    if (newTextHeight != TextHeight) {
        auto scale = [&](int v) { return MulDiv(v, newTextHeight, TextHeight); };
        ClientWidth = scale(ClientWidth);
        ClientHeight = scale(ClientHeight);
        for (auto* c : Controls()) {
            const TRect r = c->BoundsRect();
            const int left = scale(r.Left), top = scale(r.Top);
            c->SetBounds(left, top, scale(r.Right()) - left, scale(r.Bottom()) - top);
            if (auto* list = dynamic_cast<TCustomListBox*>(c))
                list->ItemHeight = scale(list->ItemHeight);
        }
        TextHeight = newTextHeight;
    }
    PixelsPerInch = screen.PixelsPerInch;
}

void TForm::CreateHandles() {
    for (auto* c : Controls())
        c->CreateWnd();
}

namespace {

using namespace std::chrono_literals;

// Calls that end within this, counted over a handler, are simply waited for.
constexpr auto QuickCalls = 20ms;
// After a handler has waited this long in calls, the window shows that it is busy.
constexpr auto BusyAfter = 300ms;

} // namespace

bool TApplicationHost::ServeWhile(platform::PendingCall& call, Clock::time_point) {
    platform::Waiter::Default().Await(call);
    return true;
}

TApplication::TApplication(TApplicationHost& host, const std::string& exeName)
    : TComponent(nullptr), host_(host), title_(TitleFromExeName(exeName)) {}

TApplication::~TApplication() = default;

void TApplication::Run() {
    if (!mainForm_) return;
    // The first reading is an event of its own: it may wait on the system with the window on
    // the screen, and what comes meanwhile is handled after it.
    host_.Run(*mainForm_, [this] { Dispatch([this] { mainForm_->CreateHandles(); }); });
}

void TApplication::Dispatch(const std::function<void()>& handler) noexcept {
    if (running_) {
        Queue(handler, false);
        return;
    }
    RunHandler(handler);
    if (draining_) return; // the held input that raised it is being handled
    draining_ = true;
    while (!held_.empty() && !running_) {
        const Held next = std::move(held_.front());
        held_.pop_front();
        if (next.Input)
            Guard(next.Run);
        else
            RunHandler(next.Run);
    }
    draining_ = false;
}

void TApplication::Hold(const std::function<void()>& input) noexcept {
    Queue(input, true);
}

void TApplication::Queue(const std::function<void()>& run, bool input) noexcept {
    try {
        held_.push_back({run, input});
    } catch (...) {
        // No memory to keep the event for later: it is lost, as a full input queue loses it.
    }
}

void TApplication::RunHandler(const std::function<void()>& handler) noexcept {
    running_ = true;
    served_ = false;
    waited_ = sinceServed_ = {};
    Guard(handler);
    if (served_) host_.EndBusy();
    running_ = false;
}

bool TApplication::HandsOff() {
    return running_ && !serving_ && std::this_thread::get_id() == thread_ && host_.ServesWindow();
}

void TApplication::Await(platform::PendingCall& call) {
    const auto start = TApplicationHost::Clock::now();
    const auto allowance = QuickCalls - sinceServed_;
    if (allowance > allowance.zero() &&
        call.AwaitEnd(std::chrono::ceil<std::chrono::milliseconds>(allowance))) {
        const auto spent = TApplicationHost::Clock::now() - start;
        waited_ += spent;
        sinceServed_ += spent;
        return;
    }
    serving_ = served_ = true;
    const auto busyAt = start + std::max(BusyAfter - waited_, decltype(waited_){});
    const bool open = host_.ServeWhile(call, busyAt);
    serving_ = false;
    waited_ += TApplicationHost::Clock::now() - start;
    sinceServed_ = {};
    if (open) return;
    // Closed while the call may wait for ever. The rest of the normal shut-down is left out on
    // purpose: the controls, the handler's state and the wave player hold what the call still
    // uses (the path it resolves, the memory it reads into), so none of it is destroyed.
    host_.HideWindows();
    platform::EndProcessNow();
}

void TApplication::Guard(const std::function<void()>& handler) noexcept {
    try {
        try {
            handler();
        } catch (const Exception& e) {
            ShowException(e.Message());
        } catch (const std::bad_alloc&) {
            ShowException("Out of memory");
        } catch (const std::exception& e) {
            ShowException(e.what());
        } catch (...) {
            ShowException("Unexpected error");
        }
    } catch (...) {
        // The report itself failed (no memory for the box): nothing more can be shown.
    }
}

void TApplication::ShowException(const std::string& message) {
    // The box may be closed by an error too.
    struct Closed {
        bool& reporting;
        ~Closed() { reporting = false; }
    } closed{reporting_};
    reporting_ = true;
    // Messages hold file names, shown as every other name is.
    host_.ShowErrorBox(ShownName(title_), ShownName(ErrorReportText(message)));
}

std::string TitleFromExeName(const std::string& exeName) {
    std::string name = platform::ExtractFileName(exeName);
    name = name.substr(0, name.find('.'));
    // The first character, all bytes of it, stays as it is; every letter after it is lowered.
    std::size_t first = name.empty() ? 0 : 1;
    while (first < name.size() && (static_cast<unsigned char>(name[first]) & 0xC0) == 0x80)
        ++first;
    return name.substr(0, first) + LowerCase(std::string_view(name).substr(first));
}

std::string ErrorReportText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}
