#!/usr/bin/env bash
# Runs a command in a Debian root as a machine of its own would: the root read-only below a
# layer in memory, so that the kept root is never changed, and made a mount point as a real
# machine's root is, with its own /proc, /tmp, /run and /dev/shm, this machine's devices and
# /sys, this tree at its own path, and this machine's name resolution. The command runs as root in
# the current folder with a clean environment; the namespace, with every mount and process in it,
# ends with it, and all of it is killed if the caller is. Its exit status is this script's.
# With --writable the root itself is changed, without the layer (for making it).
# usage: tools/in-root.sh [--writable] ROOT COMMAND [ARGUMENTS...]
set -euo pipefail
writable=
[ "$1" = --writable ] && writable=1 && shift
root=$(realpath "$1")
shift
tree=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || exec sudo "$0" ${writable:+--writable} "$root" "$@"
# shellcheck disable=SC2016 # expanded by the inner shell
exec unshare --mount --pid --propagation private --fork --kill-child bash -c '
    set -e
    root=$1 tree=$2 cwd=$3 writable=$4
    shift 4
    layer=$(mktemp -d)
    mount -t tmpfs -o mode=755 layer "$layer"
    mkdir "$layer/upper" "$layer/work" "$layer/root"
    if [ -n "$writable" ]; then
        mount --bind "$root" "$layer/root"
    else
        mount -t overlay -o "lowerdir=$root,upperdir=$layer/upper,workdir=$layer/work" root "$layer/root"
    fi
    new=$layer/root
    mount -t proc proc "$new/proc"
    mount --rbind /dev "$new/dev"
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$new/dev/shm"
    mount --rbind /sys "$new/sys"
    mount -t tmpfs -o mode=1777,nosuid,nodev tmp "$new/tmp"
    mount -t tmpfs -o mode=755,nosuid,nodev run "$new/run"
    mkdir -p "$new$tree"
    mount --bind "$tree" "$new$tree"
    cp -L /etc/resolv.conf "$new/etc/resolv.conf" 2>/dev/null || true
    # The root becomes the namespace'"'"'s own (pivot_root, not a chroot alone): in a chroot the
    # kernel refuses the user namespaces that mmdebstrap and the arm64 emulation make.
    [ -x "$new/usr/bin/umount" ] || [ -x "$new/bin/umount" ] || {
        echo "in-root.sh: $root has no umount (Debian'"'"'s package mount), which lets go of this machine'"'"'s root" >&2
        exit 1
    }
    mkdir "$new/run/old"
    cd "$new"
    pivot_root . run/old
    umount -l /run/old
    rmdir /run/old
    exec chroot . env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 bash -c "cd \"\$0\" && exec \"\$@\"" "$cwd" "$@"
     ' in-root "$root" "$tree" "$PWD" "$writable" "$@"
