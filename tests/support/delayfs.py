"""A file system of the tests' own, mounted through FUSE, that shows a folder as it is but answers
like a slow share: with DELAY above 0, listing any folder but the top one, and the first read of
any open file, take DELAY seconds at least, and wait until the file GATE exists (the test says
when the share answers). With DELAY 0 it answers at once. What it was asked is written to stdout
as it is asked ("readdir /bravo", "read /w01.wav").

usage: delayfs.py SOURCE MOUNTPOINT DELAY GATE"""
import errno
import os
import sys
import threading
import time

from fusepy import FUSE, FuseOSError, Operations


class DelayFs(Operations):
    def __init__(self, source, delay, gate):
        self.source = source
        self.delay = delay
        self.gate = gate
        self.first_read = set()
        self.guard = threading.Lock()

    def log(self, what):
        print(what, flush=True)

    def real(self, path):
        return os.path.join(self.source, path.lstrip("/"))

    def slow(self):
        if self.delay <= 0:
            return
        time.sleep(self.delay)
        while not os.path.exists(self.gate):
            time.sleep(0.02)

    def getattr(self, path, fh=None):
        try:
            st = os.lstat(self.real(path))
        except OSError as e:
            raise FuseOSError(e.errno)
        return {key: getattr(st, key) for key in
                ("st_mode", "st_nlink", "st_size", "st_mtime", "st_ctime", "st_atime", "st_uid", "st_gid")}

    def readdir(self, path, fh):
        self.log(f"readdir {path}")
        if path != "/":
            self.slow()
        try:
            return [".", ".."] + sorted(os.listdir(self.real(path)))
        except OSError as e:
            raise FuseOSError(e.errno)

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        fh = os.open(self.real(path), os.O_RDONLY)
        with self.guard:
            self.first_read.add(fh)
        return fh

    def read(self, path, size, offset, fh):
        with self.guard:
            first = fh in self.first_read
            self.first_read.discard(fh)
        if first:
            self.log(f"read {path}")
            self.slow()
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        with self.guard:
            self.first_read.discard(fh)
        os.close(fh)
        return 0

    def statfs(self, path):
        st = os.statvfs(self.source)
        return {key: getattr(st, key) for key in
                ("f_bsize", "f_frsize", "f_blocks", "f_bfree", "f_bavail", "f_files", "f_ffree", "f_favail",
                 "f_flag", "f_namemax")}


if __name__ == "__main__":
    source, mountpoint, delay, gate = sys.argv[1:5]
    FUSE(DelayFs(os.path.realpath(source), float(delay), gate), mountpoint, foreground=True,
         ro=True, allow_other=False)
