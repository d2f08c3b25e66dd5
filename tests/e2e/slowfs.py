"""A file system of the tests' own, mounted through FUSE, that answers like a slow or a lost
network share: reading slow.wav waits until the file GATE exists (the test says when the share
answers), reading hung.wav never ends, nor does listing the folder hung; the folder links holds
many symbolic links to ok.wav, each of which takes a few milliseconds to look up until the file
GATE-links exists (a share with a long round trip); everything else answers at once. Runs in the foreground until it is ended; what it was asked is written to stdout as it
is asked.

usage: slowfs.py MOUNTPOINT GATE"""
import errno
import os
import stat
import struct
import sys
import threading
import time

from fusepy import FUSE, FuseOSError, Operations

# The folder links: how many links, and how long each look-up takes while the share is slow (each
# shorter than what a window may wait for one call unserved).
LINKS = 2000
LINK_LOOKUP = 0.012


def wave(seconds=0.05, rate=8000):
    """A short 16-bit mono tone as a canonical wave file."""
    frames = int(seconds * rate)
    data = b"".join(struct.pack("<h", 8000 if (n // 10) % 2 else -8000) for n in range(frames))
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


class SlowFs(Operations):
    def __init__(self, gate):
        self.gate = gate
        self.content = wave()
        self.files = {"/ok.wav", "/slow.wav", "/hung.wav", "/hung/inside.wav"}
        self.dirs = {"/", "/hung", "/fine"}
        self.links = {f"/links/link{n:04}.wav" for n in range(LINKS)}
        self.dirs.add("/links")
        self.never = threading.Event()

    def log(self, what):
        print(what, flush=True)

    def getattr(self, path, fh=None):
        now = time.time()
        if path in self.links:
            if not os.path.exists(self.gate + "-links"):
                time.sleep(LINK_LOOKUP)
            return dict(st_mode=stat.S_IFLNK | 0o777, st_nlink=1, st_size=9, st_mtime=now,
                        st_ctime=now, st_atime=now)
        if path in self.dirs:
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, st_mtime=now, st_ctime=now, st_atime=now)
        if path in self.files:
            return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=len(self.content),
                        st_mtime=now, st_ctime=now, st_atime=now)
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        self.log(f"readdir {path}")
        if path == "/hung":
            self.never.wait()
        names = [p[len(path.rstrip("/")) + 1:] for p in self.files | self.dirs | self.links
                 if p != path and p.rsplit("/", 1)[0] == path.rstrip("/")]
        return [".", ".."] + names

    def readlink(self, path):
        if path not in self.links:
            raise FuseOSError(errno.EINVAL)
        self.log(f"readlink {path}")
        return "../ok.wav"

    def open(self, path, flags):
        if path not in self.files:
            raise FuseOSError(errno.ENOENT)
        return 0

    def read(self, path, size, offset, fh):
        self.log(f"read {path} {offset} {size}")
        if path == "/slow.wav":
            while not os.path.exists(self.gate):
                time.sleep(0.05)
        elif path == "/hung.wav":
            self.never.wait()
        return self.content[offset:offset + size]


if __name__ == "__main__":
    FUSE(SlowFs(sys.argv[2]), sys.argv[1], foreground=True, nothreads=False, ro=True)
