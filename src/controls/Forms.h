// Forms, the application object and its error report.
#pragma once

#include "Controls.h"

#include <deque>
#include <functional>
#include <memory>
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
};

// x * numerator / denominator, rounded to the nearest whole number (halves away from zero).
int MulDiv(int x, int numerator, int denominator);

// What the window system does for the application object.
class TApplicationHost {
public:
    virtual ~TApplicationHost() = default;
    virtual TScreenMetrics Screen() = 0;
    // Shows the main form and runs the event loop until it closes.
    virtual void Run(TForm& mainForm) = 0;
    // A modal box with the stop icon and one OK button; returns when it is closed.
    virtual void ShowErrorBox(const std::string& caption, const std::string& text) = 0;
};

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

    // Runs one user event; any error it raises goes to the error report and ends only it. An
    // event that arrives while another is being handled (the window system is served while a
    // handler waits for the disk, or while an error box is open) runs once that one has ended,
    // in the order they arrived.
    void Dispatch(const std::function<void()>& handler) noexcept;
    void ShowException(const std::string& message);

private:
    void Guard(const std::function<void()>& handler) noexcept;

    TApplicationHost& host_;
    std::string title_;
    TForm* mainForm_ = nullptr;
    bool dispatching_ = false;
    std::deque<std::function<void()>> deferred_;
};

// The application title for an executable: its file name cut before the first ".", letters
// after the first character lower-cased.
std::string TitleFromExeName(const std::string& exeName);
// The text the error report shows: a "." is appended when the message's last character sorts
// after ".".
std::string ErrorReportText(const std::string& message);
