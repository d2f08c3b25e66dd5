// The player's entry: the application object, its main window, the event loop.
#include "Environment.h"
#include "MediaSession.h"
#include "MprisService.h"
#include "Process.h"
#include "QtHost.h"
#include "Unit1.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

int main(int argc, char* argv[]) {
    platform::posix::PrepareEnvironment();
    const char* argv0 = argc > 0 ? argv[0] : nullptr;
    const std::string exeName = platform::ExecutablePath(argv0);
    std::unique_ptr<qtui::QtHost> window;
    try {
        window = std::make_unique<qtui::QtHost>(argv0);
    } catch (const std::exception& e) {
        // No window system to show anything on: one line for whoever started the program.
        std::fprintf(stderr, "%s: %s\n", TitleFromExeName(exeName).c_str(), e.what());
        return 1;
    }
    qtui::QtHost& host = *window;
    TApplication Application(host, exeName);
    host.Attach(Application);
    try {
        Application.CreateForm(Form1);
        // The desktop's media controls click the window's Play and Stop.
        MediaSession media(Application, *Form1->Button1, *Form1->Button2, *Form1->DirectoryListBox1,
                           *Form1->FileListBox1, *Form1->LMDWaveComp1);
        const qtui::MprisService mpris(media, host, Application.Title());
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
