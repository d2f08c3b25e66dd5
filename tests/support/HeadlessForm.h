// The program started headless, as a user meets it: the main window created in a directory of the
// test's choosing with its controls' windows made, user input run through the application's
// dispatch guard, the error report's boxes and the sound service recorded.
#pragma once

#include "FakeSoundOutput.h"
#include "Service.h"
#include "Unit1.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A window system without windows: it keeps the texts of the error boxes it was asked to show,
// runs whileBoxShown as if it came while a box is open, and keeps what is posted to its loop.
struct RecordingHost final : TApplicationHost {
    std::vector<std::string> boxes;
    std::function<void()> whileBoxShown;
    std::vector<std::function<void()>> posted;
    TScreenMetrics Screen() override { return {}; }
    void Run(TForm&, const std::function<void()>&) override {}
    void ShowErrorBox(const std::string&, const std::string& text) override {
        boxes.push_back(text);
        if (whileBoxShown) whileBoxShown();
    }
    void Post(std::function<void()> call) override { posted.push_back(std::move(call)); }
    // Runs the loop until nothing more is posted.
    void RunPosted() {
        while (!posted.empty())
            for (const auto& call : std::exchange(posted, {}))
                call();
    }
};

inline std::vector<std::string> Entries(const TCustomListControl& list) {
    std::vector<std::string> entries;
    for (int i = 0; i < list.Items().Count(); ++i)
        entries.push_back(list.Items()[i]);
    return entries;
}

inline int IndexOf(const TCustomListControl& list, const std::string& text) {
    for (int i = 0; i < list.Items().Count(); ++i)
        if (list.Items()[i] == text) return i;
    ADD_FAILURE() << "no entry " << text;
    return -1;
}

class HeadlessForm {
public:
    HeadlessForm() = default;
    ~HeadlessForm() { Close(); }
    HeadlessForm(const HeadlessForm&) = delete;
    HeadlessForm& operator=(const HeadlessForm&) = delete;

    // Starts the program in path: Form1 created and its windows made, AddIndex at 0 as at start.
    // prepare, if given, runs on the new form before its windows are made and its lists filled.
    void Start(const std::string& path, const std::function<void()>& prepare = {}) {
        Close();
        std::error_code error;
        std::filesystem::current_path(path, error);
        ASSERT_FALSE(error) << path;
        AddIndex = 0;
        app_ = std::make_unique<TApplication>(host, "/bin/Project1");
        app_->CreateForm(Form1);
        if (prepare) prepare();
        app_->Dispatch([] { Form1->CreateHandles(); });
    }
    // Closes the window: the form, its controls and the wave player are destroyed; the unit's
    // counter is left as the next start finds it.
    void Close() {
        app_.reset();
        Form1 = nullptr;
        AddIndex = 0;
    }

    TApplication& Application() { return *app_; }
    // One user event, run as the event loop runs it.
    void Dispatch(const std::function<void()>& event) { app_->Dispatch(event); }
    void Click(TButton* button) {
        Dispatch([button] { button->Click(); });
    }
    void Select(TCustomListControl& list, int index) {
        Dispatch([&list, index] { list.UserSelect(index); });
    }
    // Selects the directory list's entry with this text and opens it (double click or Enter).
    void Open(const std::string& entry) {
        TDirectoryListBox& dirs = *Form1->DirectoryListBox1;
        Select(dirs, IndexOf(dirs, entry));
        Dispatch([&dirs] { dirs.UserOpen(); });
    }

    RecordingHost host;
    testsupport::FakeSoundOutput sound;

private:
    platform::Service<platform::SoundOutput>::Replace soundInPlace_{sound};
    std::unique_ptr<TApplication> app_;
};

} // namespace testsupport
