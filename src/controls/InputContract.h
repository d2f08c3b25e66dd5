// What the window does with the user's input while the program waits on the system. Both drawing
// layers keep to this, and neither adds a rule of its own: each sorts what its window system
// brings into the kinds below (qtui::InputKindOf, win32ui::InputKindOf) and does what
// WhileServed says of the kind; the handler queue (HandlerQueue.h) holds the input, times the
// busy cursor and decides which calls may wait.
//
// Waiting. A handler (a user event's, or the lists' first reading) runs on the window's thread
// and asks the system through the platform's waiting (WaitFor). Calls that end within
// QuickCalls, counted over the handler since the window was last served, are simply waited for;
// until the window is first served, as the first reading runs just after it is shown, only
// FirstServeAfter is, so that the window is drawn early and a long reading runs while it is.
// Any other call is made by a worker off the window's thread while the window is served: it is
// drawn, read by assistive technology, moved, resized, minimised and closed as at any time.
// Calls asked by code that runs while the window is served (drawing, a timer, the session bus)
// are refused at once as busy, so the window's thread never waits on the system: the worker is
// busy with the handler's call, and no call may run on the window's thread instead. Calls off
// the window's thread, outside a handler, or where no window is served are made where they are
// asked.
//
// Held input. User input that comes while the window is served is held, in the order it came,
// and replayed as if it came then, once the handler has ended: from the event loop, after the
// window system has finished delivering the input whose handler waited, and before anything
// that comes after it (input that comes until the replay is held behind it). Each is kept as it
// came, its position too, whatever the pointer did afterwards:
// - a key press or release goes to the control that has the focus when it is replayed (so keys
//   typed ahead act in order, and a Tab among them moves the focus for the keys after it), with
//   the keys' state of when it came; the character a key types is made and handled as that key
//   is replayed, before the next held input;
// - the pointer's presses, releases, double clicks and moves, and the wheel's turns, go to the
//   window they came to, at the position they came at: a double click opens the row it was made
//   on, wherever the pointer went afterwards, and a wheel turn scrolls what was under the
//   pointer when it came (the focused list, on a system that gives the wheel to the focus);
// - a click on a button is its press and its release, replayed: the button's handler runs then,
//   and sees what the input held before it did (a click on Play plays the file that was selected
//   when Play was clicked);
// - an input method's commit goes, like a key, to the control that has the focus when it is
//   replayed; touch, a tablet's pen, a gesture and a context menu's request go to the window they
//   came to, like the pointer's input;
// - held input that a modal box or a closed window no longer lets through is dropped.
// Events that are not user input but run a handler (a media command from the session bus or a
// media key) wait in the same queue, in the order they came.
//
// A close (the frame's close button, the window manager's or the taskbar's close, Alt+F4) while
// the window is served ends the program at once with status 0; nothing held is replayed. Once
// the call has ended a close is handled as at any time, and held input it comes before is
// dropped with the window.
//
// The busy cursor. Once a handler has waited BusyAfter in calls, counted from its start, the
// program's windows show the busy cursor over their client areas; the frame keeps its own
// cursors. It ends when the handler ends, and before any box is shown: an error box, and the
// form under it, show the normal cursor and take Enter.
//
// An error box. A handler's error is reported in a modal box; while it is shown the form takes
// no input, and events that come wait in the queue until it is closed.
#pragma once

#include <chrono>

namespace input {

// The kinds of what a window system brings to a window.
enum class Kind {
    Key,         // a key press or release, and the character it types
    Pointer,     // a press, release, double click or move of the pointer in a client area
    Wheel,       // a turn of the wheel, or a touchpad's scroll
    InputMethod, // a commit or a change of an input method's composition
    Touch,       // touch, a tablet's pen, a gesture
    ContextMenu, // a request for a context menu, by the pointer or the keys
    Close,       // a request to close the window
    Other,       // drawing, the frame, activation, timers, accessibility, the bus: the rest
};

// What happens to each kind while the window is served.
enum class WhileServed {
    Held,         // kept in order, replayed once the handler has ended
    EndsProgram,  // the program ends at once with status 0
    HandledAsNow, // handled as at any time
};

constexpr WhileServed RuleFor(Kind kind) {
    switch (kind) {
    case Kind::Key:
    case Kind::Pointer:
    case Kind::Wheel:
    case Kind::InputMethod:
    case Kind::Touch:
    case Kind::ContextMenu:
        return WhileServed::Held;
    case Kind::Close:
        return WhileServed::EndsProgram;
    case Kind::Other:
        break;
    }
    return WhileServed::HandledAsNow;
}

// Whether held input of a kind goes, when it is replayed, to the control that has the focus then
// (else to the window it came to, at its position).
constexpr bool GoesToFocus(Kind kind) {
    return kind == Kind::Key || kind == Kind::InputMethod;
}

using namespace std::chrono_literals;

// What the waiting is timed by.
using Clock = std::chrono::steady_clock;

// Calls that end within this, counted over a handler since the window was last served, are
// simply waited for.
inline constexpr std::chrono::milliseconds QuickCalls = 20ms;
// The same for a window not served yet since it was shown.
inline constexpr std::chrono::milliseconds FirstServeAfter = 5ms;
// After a handler has waited this long in calls, the window shows that it is busy.
inline constexpr std::chrono::milliseconds BusyAfter = 300ms;

} // namespace input
