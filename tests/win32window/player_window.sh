# shellcheck shell=bash
# How the Windows program's real-window tests drive the player under Wine and read it back: a
# test that has its prefix, an X server, $work, $exe (the program), $inspector (our inspector),
# $helpers and fail sources this file after tests/support/shell.sh.
# shellcheck disable=SC2154 # those, and $dx $dy set by desktop_place

# run_inspector COMMAND...: our inspector's answer. It writes to a file, never to a pipe: a
# process of the prefix that it starts, the default desktop's, may outlive it, and would keep a
# pipe open and its reader waiting.
run_inspector() {
    local out=$work/inspector.$BASHPID status=0
    wine "$inspector" "$@" >"$out" 2>/dev/null </dev/null || status=$?
    cat "$out"
    rm -f "$out"
    return $status
}

# read_double_click_rule: this Wine's double-click rule, as the system answers it: a press
# within the interval of the last one and within the rectangle around it comes as a double
# click. Presses meant to stand alone keep the whole width apart, more than the half on either
# side that the system counts.
read_double_click_rule() {
    local rule rule_x rule_y
    rule=$(run_inspector doubleclick) || fail "no double-click rule: [$rule]"
    [[ "$rule" =~ ^[0-9]+\ [0-9]+\ [0-9]+$ ]] || fail "double-click rule: [$rule]"
    read -r double_click_ms rule_x rule_y <<<"$rule"
    # shellcheck disable=SC2034 # read by press_at
    double_click_px=$((rule_x > rule_y ? rule_x : rule_y))
    echo "double clicks: within $double_click_ms ms and ${rule_x}x$rule_y pixels"
}

caption="Мой музыкальный проигрователь"
inspect() { run_inspector -desktop p1 "$caption" "$@"; }
# Control numbers: the form's children in stored order.
# shellcheck disable=SC2034 # read by the tests
Button1=1 Button2=2 Edit1=3 DirectoryListBox1=4 FileListBox1=5 DriveComboBox1=6 ListBox1=7
# shellcheck disable=SC2034 # read by the tests
Button3=8 Button4=9 Button5=10 CheckBox1=11

# start DIR [EXE]: the program (or a copy of it) on a virtual desktop of its own, started in DIR;
# a Windows path (X:\...) is handed to the system as the folder to start it in, so that Wine itself
# starts elsewhere (it could not start in a folder whose listing never comes).
start() {
    if [[ $1 == ?:\\* ]]; then
        (cd "$work" && exec wine explorer /desktop=p1,800x600 start /d "$1" \
            "$(winepath -w "${2:-$exe}" 2>/dev/null)") >"$work/player.log" 2>&1 &
    else
        (cd "$1" && exec wine explorer /desktop=p1,800x600 "${2:-$exe}") >"$work/player.log" 2>&1 &
    fi
    explorer=$!
    helpers+=("$explorer")
    local end=$((SECONDS + 60))
    until inspect window >/dev/null; do
        [ $SECONDS -ge $end ] && fail "no window"
        sleep 0.2
    done
    # Win32 screen coordinates from X ones: the desktop's place on the X screen.
    desktop_place p1
}
# Ending the desktop would leave the program running: the wine server ends everything.
stop() {
    wineserver -k 2>/dev/null || true
    wait "$explorer" 2>/dev/null || true
}
# click_at X Y [TIMES]: clicks at a point in Win32 screen coordinates, kept to the double-click
# rule.
click_at() { press_at $(($1 + dx)) $(($2 + dy)) "${3:-1}"; }
# click [--double] ID [ROW]: a real mouse click on a control or on a list's row.
click() {
    local times=1 at x y
    [ "$1" = --double ] && times=2 && shift
    at=$(inspect point "$@") || fail "nothing to click: $*"
    read -r x y <<<"$at"
    click_at "$x" "$y" "$times"
}
key() { xdotool key --delay 60 "$@"; }
# The row of a list's entry, by its text.
row() { inspect items "$1" | grep -nxF -- "$2" | cut -d: -f1 | head -n 1 | awk '{ print $1 - 1 }'; }
click_entry() {
    local flag=()
    [ "$1" = --double ] && flag=(--double) && shift
    local r
    r=$(row "$1" "$2")
    [ -n "$r" ] || fail "no entry [$2] in control $1"
    click "${flag[@]}" "$1" "$r"
}

# cursor: the pointer's cursor as the X server shows it, by its image.
read -r -d '' cursor_image <<'PY' || true
import ctypes, hashlib
x11, xfixes = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXfixes.so.3")
class Image(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong))]
x11.XOpenDisplay.restype = ctypes.c_void_p
xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(Image)
xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
image = xfixes.XFixesGetCursorImage(x11.XOpenDisplay(None)).contents
pixels = bytes(memoryview((ctypes.c_ulong * (image.width * image.height)).from_address(
    ctypes.addressof(image.pixels.contents))).cast("B"))
print(hashlib.sha1(bytes([image.width, image.height, image.xhot, image.yhot]) + pixels).hexdigest()[:12])
PY
cursor() { python3 -c "$cursor_image"; }

# The program's process is watched from before a close, in $work/ends: "watching", then
# "ended STATUS" once it has ended.
watch_end() {
    own wine "$inspector" -desktop p1 "$caption" ends 60 >"$work/ends" 2>&1 &
    helpers+=("$!")
    shows "$1: the program watched" watching cat "$work/ends"
}
# The window drawn anew, and read by the inspector: a window is drawn only once the input that
# came before has been taken, also while the program waits.
drawn() {
    inspect invalidate
    shows "$1: the window drawn" painted inspect painted
}
