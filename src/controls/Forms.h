// Forms, the application object and its error report.
#pragma once

#include "Controls.h"
#include "HandlerQueue.h"

#include <functional>
#include <string>
#include <vector>

struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = -11; // negative: character height in pixels, as designed at 96 pixels per inch
};

// The screen a form is created on: its resolution and the text height a font of a given pixel
// height has there.
struct TScreenMetrics {
    int PixelsPerInch = 96;
    std::function<int(const TFont&)> TextHeight;
};

enum class TBorderStyle { bsSingle, bsSizeable };

// One row of a form's layout: where a control stands and what it shows.
struct TControlLayout {
    const char* Name;
    int Left, Top, Width, Height;
    int TabOrder;
    const char* Caption;
};

class TForm : public TComponent {
public:
    using TComponent::TComponent;
    // Destroys the controls last-created first, then the other components in the same way.
    ~TForm() override;

    std::string Caption;
    int Left = 0, Top = 0;
    int ClientWidth = 0, ClientHeight = 0;
    // The window's frame: a single border keeps the designed size, a sizeable one lets the user
    // resize it; the border icons add the title bar's buttons to its system menu and close.
    TBorderStyle BorderStyle = TBorderStyle::bsSingle;
    bool BorderIconMinimize = true;
    bool BorderIconMaximize = false;
    bool AutoScroll = true;
    bool Scaled = true;
    int PixelsPerInch = 96;
    int TextHeight = 13;
    TFont Font;

    // Creates a control owned by this form and gives it its row of the layout.
    template <typename Control> Control* Place(const TControlLayout& row) {
        auto* control = new Control(this);
        Arrange(*control, row);
        return control;
    }

    // The form's controls in stored order (creation order).
    std::vector<TControl*> Controls() const;
    // The controls that take part in the tab order, sorted by it.
    std::vector<TControl*> TabOrderList() const;
    // Where Tab (forward) or Shift+Tab moves the focus from the control that has it, round the
    // tab order; from none (or a control outside it), the first or the last. Null when no
    // control takes part.
    TControl* NextInTabOrder(const TControl* from, bool forward) const;
    // The control that takes the focus when the form is activated for the first time: the first
    // in tab order. Null on every later activation, which leaves the focus where it was.
    TControl* FirstActivation();
    // Width and height that the controls reach to (the scrolled content).
    int ContentWidth() const;
    int ContentHeight() const;

    // Adapts the form to a screen that is not the one it was designed at.
    void ScaleToScreen(const TScreenMetrics& screen);
    // Creates the controls' windows, in stored order (headless use and the drawing layer alike).
    void CreateHandles();

private:
    // Gives a control its row of the layout. Out of line: GCC 12 folds a layout's literal texts
    // into the string assignment at every caller and then warns, falsely, of overlapping copies.
    static void Arrange(TControl& control, const TControlLayout& row);

    bool activated_ = false;
};

// x * numerator / denominator, rounded to the nearest whole number (halves away from zero).
int MulDiv(int x, int numerator, int denominator);

// What the window system does for the application object.
class TApplicationHost {
public:
    using Clock = input::Clock;

    virtual ~TApplicationHost() = default;
    virtual TScreenMetrics Screen() = 0;
    // Shows the main form, runs firstReading (the lists' first reading) with the form on the
    // screen, then runs the event loop until the form closes.
    virtual void Run(TForm& mainForm, const std::function<void()>& firstReading) = 0;
    // A modal box with the stop icon and one OK button; returns when it is closed. Its texts are
    // as shown (ShownName).
    virtual void ShowErrorBox(const std::string& caption, const std::string& text) = 0;

    // Whether there is a window to serve while a call waits; without one, a call waits where it
    // is made.
    virtual bool ServesWindow() const { return false; }
    // Serves the window until the call has ended, after one round at least of what is pending,
    // as InputContract.h says: what the window system brings is sorted by input::Kind and
    // handled as input::RuleFor says, held input going to the application's Hold. From busyAt
    // on, the window shows the busy cursor, until EndBusy. Returns false when the user closed
    // the window.
    virtual bool ServeWhile(platform::PendingCall& call, Clock::time_point busyAt);
    virtual void EndBusy() {}
    // Takes the program's windows off the screen at once: the program ends next.
    virtual void HideWindows() {}
    // Runs call on the main thread from the event loop, soon; a host without a loop drops it,
    // but one that serves a window must run it. Thread: any.
    virtual void Post(std::function<void()> /*call*/) {}
};

// The application object: the forms, the title, and the one queue that every user event's
// handler runs through (HandlerQueue, keeping to InputContract.h).
class TApplication : public TComponent {
public:
    // The title comes from the executable's file name.
    TApplication(TApplicationHost& host, const std::string& exeName);
    ~TApplication() override;

    const std::string& Title() const { return title_; }
    TForm* MainForm() const { return mainForm_; }

    // Creates a form owned by the application; the first becomes the main form.
    template <typename Form> void CreateForm(Form*& reference) {
        auto* form = new Form(this);
        reference = form;
        form->ScaleToScreen(host_.Screen());
        if (!mainForm_) mainForm_ = form;
    }
    void Run();

    // Runs one user event through the queue (HandlerQueue::Dispatch): any error it raises goes
    // to the error report and ends only it.
    void Dispatch(const std::function<void()>& handler) noexcept { queue_.Dispatch(handler); }
    // User input that the window system brought while the window was served
    // (HandlerQueue::Hold).
    void Hold(const std::function<void()>& input) noexcept { queue_.Hold(input); }
    // Whether user input that comes now is held (HandlerQueue::HoldsInput).
    bool HoldsInput() const { return queue_.HoldsInput(); }
    void ShowException(const std::string& message) { queue_.Report(message); }
    // Whether an error box is shown: the window takes no input until it is closed.
    bool ShowingErrorBox() const { return queue_.Now() == HandlerQueue::State::Reporting; }
    // Runs call on the main thread from the event loop, soon (TApplicationHost::Post).
    // Thread: any.
    void Post(std::function<void()> call) const { host_.Post(std::move(call)); }

private:
    TApplicationHost& host_;
    std::string title_;
    TForm* mainForm_ = nullptr;
    HandlerQueue queue_;
};

// The application title for an executable: its file name cut before the first ".", letters
// after the first character lower-cased.
std::string TitleFromExeName(const std::string& exeName);
// The text the error report shows: a "." is appended when the message's last character sorts
// after ".".
std::string ErrorReportText(const std::string& message);
