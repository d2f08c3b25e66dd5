"""What xclient launch tells on X, on a sway compositor: starts COMMAND as a Wayland client,
prints the milliseconds until its first window is mapped and its resident memory in kB after 2 s
idle, then ends it. Talks to the compositor of SWAYSOCK through its IPC socket, subscribed to
its window events before COMMAND starts.

usage: wayland_launch.py COMMAND..."""
import json, os, socket, struct, subprocess, sys, time

MAGIC = b"i3-ipc"
SUBSCRIBE, WINDOW_EVENT = 2, 0x80000003


def send(ipc, kind, payload):
    data = payload.encode()
    ipc.sendall(MAGIC + struct.pack("=II", len(data), kind) + data)


def receive(ipc):
    def exactly(n):
        buf = b""
        while len(buf) < n:
            chunk = ipc.recv(n - len(buf))
            if not chunk:
                sys.exit("wayland_launch.py: the compositor closed its socket")
            buf += chunk
        return buf
    length, kind = struct.unpack("=II", exactly(len(MAGIC) + 8)[len(MAGIC):])
    return kind, json.loads(exactly(length))


ipc = socket.socket(socket.AF_UNIX)
ipc.connect(os.environ["SWAYSOCK"])
send(ipc, SUBSCRIBE, '["window"]')
kind, reply = receive(ipc)
if kind != SUBSCRIBE or not reply.get("success"):
    sys.exit("wayland_launch.py: no subscription to the compositor's window events")
start = time.monotonic()
program = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
while True:
    kind, event = receive(ipc)
    if kind == WINDOW_EVENT and event.get("change") == "new" \
            and event.get("container", {}).get("pid") == program.pid:
        break
mapped_ms = (time.monotonic() - start) * 1000
time.sleep(2)
with open(f"/proc/{program.pid}/status") as status:
    rss_kb = next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))
program.terminate()
program.wait()
print(f"{mapped_ms:.1f} {rss_kb}")
