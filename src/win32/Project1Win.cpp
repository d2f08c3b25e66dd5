// The player's entry on Windows: the application object, its main window, the event loop.
#include "MediaSession.h"
#include "Process.h"
#include "Unit1.h"
#include "Win32Host.h"

// After the drawing layer's system headers, which keep the form's MulDiv apart from the system's.
#include "WideText.h"

#include <exception>
#include <string>

namespace {

// There is no console to write to: an error before the loop runs is shown in a box of its own,
// and then the program ends.
int EndBeforeTheLoop(const std::string& title, const char* what) {
    MessageBoxW(nullptr, platform::win32::ShownWide(what).c_str(),
                platform::win32::ShownWide(title).c_str(), MB_ICONSTOP | MB_OK | MB_TASKMODAL);
    return 1;
}

} // namespace

int main() {
    const std::string exeName = platform::ExecutablePath(nullptr);
    try {
        win32ui::Win32Host host(GetModuleHandleW(nullptr));
        TApplication Application(host, exeName);
        host.Attach(Application);
        try {
            Application.CreateForm(Form1);
            // The keyboard's media keys play and stop as the window's buttons do.
            MediaSession media(Application, *Form1->Button1, *Form1->Button2,
                               *Form1->DirectoryListBox1, *Form1->FileListBox1,
                               *Form1->LMDWaveComp1);
            host.SetMediaControls(&media);
            // Once the loop runs, every error goes to the error report; what comes out of Run
            // was raised while the window's controls were being created.
            Application.Run();
        } catch (const std::exception& e) {
            return EndBeforeTheLoop(Application.Title(), e.what());
        }
    } catch (const std::exception& e) {
        return EndBeforeTheLoop(TitleFromExeName(exeName), e.what());
    }
    return 0;
}
