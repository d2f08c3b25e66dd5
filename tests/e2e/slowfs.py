"""A file system of the tests' own, mounted through FUSE, that answers like a slow or a lost
network share: reading slow.wav waits until the file GATE exists (the test says when the share
answers), reading hung.wav never ends, nor does listing the folder hung. The folder links holds
symbolic links to ok.wav; for as long as the file GATE-links is missing, each takes a few
milliseconds to look up (a share with a long round trip) and the folder lists new ones, so that
the look-ups go on until the test says; then the folder ends where its furthest reader was and
keeps those links ("listed /links N"). With "stuck", a share whose server is stuck on hung.wav
answers not even the flush of its closing ("flush /hung.wav"), as a close of it asks. Everything
else answers at once. Runs in the foreground until it is ended; what it was asked is written to
stdout as it is asked.

usage: slowfs.py MOUNTPOINT GATE [stuck]"""
import errno
import itertools
import os
import re
import stat
import struct
import sys
import threading
import time

from fusepy import FUSE, FuseOSError, Operations

# How long each look-up of a link takes while the share is slow: shorter than what a window may
# wait for one call unserved.
LINK_LOOKUP = 0.012
LINK = re.compile(r"/links/link\d{6}\.wav")


def wave(seconds=0.05, rate=8000):
    """A short 16-bit mono tone as a canonical wave file."""
    frames = int(seconds * rate)
    data = b"".join(struct.pack("<h", 8000 if (n // 10) % 2 else -8000) for n in range(frames))
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


class PagedFuse(FUSE):
    """fusepy's FUSE, but a folder is listed from the offset its reader has reached (the entries
    operation), one page at a time, so that a listing may grow while it is read."""

    def readdir(self, path, buf, filler, offset, fip):
        for name, after in self.operations("entries", path.decode(self.encoding), offset):
            if filler(buf, name.encode(self.encoding), None, after) != 0:
                break
        return 0


class SlowFs(Operations):
    def __init__(self, gate, stuck):
        self.gate = gate
        self.stuck = stuck
        self.content = wave()
        self.files = {"/ok.wav", "/slow.wav", "/hung.wav", "/hung/inside.wav"}
        self.dirs = {"/", "/hung", "/fine", "/links"}
        self.links = None  # how many links the folder links keeps once the test has said
        self.reached = 0  # the furthest offset a reader of the folder links has asked from
        self.never = threading.Event()

    def log(self, what):
        print(what, flush=True)

    def getattr(self, path, fh=None):
        now = time.time()
        if LINK.fullmatch(path):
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

    def entries(self, path, offset):
        """The folder's entries from offset on, each with the offset after it."""
        if offset == 0:
            self.log(f"readdir {path}")
        if path == "/hung":
            self.never.wait()
        if path == "/links":
            # A reader asking from offset has every entry before it: "." and ".." and the links.
            self.reached = max(self.reached, offset)
            if self.links is None and os.path.exists(self.gate + "-links"):
                self.links = max(self.reached - 2, 0)
                self.log(f"listed /links {self.links}")
            numbers = itertools.count() if self.links is None else range(self.links)
            names = (f"link{n:06}.wav" for n in numbers)
        else:
            names = sorted(p.rsplit("/", 1)[1] for p in self.files | self.dirs
                           if p != "/" and p.rsplit("/", 1)[0] == path.rstrip("/"))
        listing = itertools.chain([".", ".."], names)
        return zip(itertools.islice(listing, offset, None), itertools.count(offset + 1))

    def readlink(self, path):
        if not LINK.fullmatch(path):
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

    def flush(self, path, fh):
        if path == "/hung.wav" and self.stuck:
            self.log(f"flush {path}")
            self.never.wait()
        return 0


if __name__ == "__main__":
    PagedFuse(SlowFs(sys.argv[2], sys.argv[3:] == ["stuck"]), sys.argv[1], foreground=True,
              nothreads=False, ro=True)
