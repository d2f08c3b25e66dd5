// The player's entry: the application object, its main window, the event loop.
#include "Process.h"
#include "QtHost.h"
#include "Unit1.h"

#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
    qtui::QtHost host(argc > 0 ? argv[0] : nullptr);
    TApplication Application(host, platform::ExecutablePath(argc > 0 ? argv[0] : nullptr));
    host.Attach(Application);
    try {
        Application.CreateForm(Form1);
        // Once the loop runs, every error goes to the error report; what comes out of Run was
        // raised while the window's controls were being created.
        Application.Run();
    } catch (const std::exception& e) {
        // An error while the window is created ends the program before anything is shown.
        std::fprintf(stderr, "%s: %s\n", Application.Title().c_str(), e.what());
        return 1;
    }
    return 0;
}
