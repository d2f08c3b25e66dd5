// The program started in the process's current directory, its main window shown on the test
// host's screen; closed again at the end of the test.
#pragma once

#include "FormWindow.h"
#include "ModelTesters.h"
#include "QtTestMain.h"
#include "Unit1.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace qttest {

class ShownForm {
public:
    ShownForm() = default;
    ~ShownForm() { Close(); }
    ShownForm(const ShownForm&) = delete;
    ShownForm& operator=(const ShownForm&) = delete;

    // Creates Form1 with AddIndex at 0, as at start, and shows its window, its list models under
    // Qt's model tester.
    void Show() {
        AddIndex = 0;
        app = std::make_unique<TApplication>(*host, "/bin/Project1");
        host->Attach(*app);
        app->CreateForm(Form1);
        window = host->CreateWindow(*Form1);
        TestModels(*window);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // The window goes off the screen before the form and its controls are destroyed.
    void Close() {
        window.reset();
        app.reset();
        Form1 = nullptr;
        AddIndex = 0;
    }

    std::unique_ptr<TApplication> app;
    std::unique_ptr<qtui::FormWindow> window;
};

} // namespace qttest
