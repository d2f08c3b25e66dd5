// The window system behind the application object: Qt's event loop, windows and message box.
#pragma once

#include "Forms.h"

#include <QApplication>
#include <memory>
#include <string>

class QMessageBox;
class QWidget;

namespace qtui {

class FormWindow;
class WindowServing;

class QtHost final : public TApplicationHost {
public:
    // The program reads no command line: Qt is given the program's name alone. Raises
    // std::runtime_error when the display cannot be opened.
    explicit QtHost(const char* programName);
    ~QtHost() override;

    // The application object whose dispatch guard every user event runs through.
    void Attach(TApplication& application);

    TScreenMetrics Screen() override;
    void Run(TForm& mainForm, const std::function<void()>& firstReading) override;
    void ShowErrorBox(const std::string& caption, const std::string& text) override;
    bool ServesWindow() const override { return true; }
    bool ServeWhile(platform::PendingCall& call, Clock::time_point busyAt) override;
    void EndBusy() override;
    void HideWindows() override;
    void Post(std::function<void()> call) override;

    // Brings the main window up, from minimised too, and activates it.
    void RaiseMainWindow();
    // Closes the main window as its close button does: while a handler waits on the system, the
    // program ends at once.
    void CloseMainWindow();

    // Shows the window of a form and reads its lists as Run does, without running the loop
    // (tests).
    std::unique_ptr<FormWindow> CreateWindow(TForm& form);

private:
    // The window of a form, on the screen, and then firstReading run.
    std::unique_ptr<FormWindow> Open(TForm& form,
                                     const std::function<void(FormWindow&)>& firstReading);

    std::string programName_;
    int argc_ = 1;
    char* argv_[2] = {};
    std::unique_ptr<QApplication> qapp_;
    std::unique_ptr<WindowServing> serving_;
    TApplication* application_ = nullptr;
    FormWindow* mainWindow_ = nullptr; // while Run runs
};

// The font the controls are drawn with, for a form's font.
QFont FontFor(const TFont& font);
// The error report's box: stop icon, one OK button, application modal.
std::unique_ptr<QMessageBox> MakeErrorBox(const std::string& caption, const std::string& text,
                                          QWidget* parent);

} // namespace qtui
