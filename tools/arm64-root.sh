#!/usr/bin/env bash
# Makes the arm64 Debian 12 root that the arm64 build takes as its sysroot and the arm64 virtual
# machine boots from: the player's build dependencies and what its tests run on, with Debian's arm64
# kernel beside it and its modules inside. Made by mmdebstrap under qemu-user and kept under
# CACHE/<key>, the key being the package list's hash: a new list makes a new root and the older
# ones are removed. The small initramfs that mounts the root over 9p is written anew each time.
# Prints the folder (root/, vmlinuz, initrd.img).
# usage: tools/arm64-root.sh CACHE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=$(realpath -m "$1")
# shellcheck source=tools/cache-entry.sh
source "$here/cache-entry.sh"
# shellcheck source=tools/arm64-emulation.sh
source "$here/arm64-emulation.sh"

suite=bookworm
packages=(
    # The build's: the libraries with their headers, CMake files and pkg-config files, the C++
    # library's too, so that the cross compiler takes none of its own release's.
    libstdc++-12-dev qt6-base-dev libsdl2-dev libsndfile1-dev libx11-dev libxcb1-dev libxfixes-dev
    libwayland-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # The suites': CTest, the layering check, the offscreen platform and the captions' font.
    cmake python3 qt6-qpa-plugins fonts-liberation
    # The real-window tests': an X server, a window manager, the buses, the sound server, FUSE.
    xvfb xdotool x11-utils imagemagick openbox dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0
    pulseaudio pulseaudio-utils fuse3 python3-fusepy
    # The initramfs's shell, and the loader of the kernel's other modules.
    busybox-static kmod
)
key=$(printf '%s\n' "$suite" "${packages[@]}" | sha256sum | cut -c 1-16)
dir=$cache/$key
if [ ! -e "$dir/done" ]; then
    new_cache_entry "$cache" "$dir"
    # The packages come from where this machine gets its own, with the release's own suites.
    sources=$("$here/debian-sources.sh" "$suite" "$dir/sources")
    # The kernel is only downloaded and unpacked: installed, it would make an initramfs of every
    # module under emulation, which takes many minutes.
    echo "arm64-root.sh: making the arm64 root in $dir (about 6 minutes)" >&2
    # shellcheck disable=SC2016 # expanded by the hooks' shell
    emulated mmdebstrap --mode=root --arch=arm64 --variant=apt --include="$(IFS=, && echo "${packages[*]}")" \
        --customize-hook='chroot "$1" apt-get install -y -q --download-only --no-install-recommends linux-image-arm64 >/dev/null' \
        --customize-hook='for deb in "$1"/var/cache/apt/archives/linux-image-*.deb; do dpkg-deb -x "$deb" "$1/../kernel"; done' \
        "$suite" "$dir/root" "$sources" >"$dir/mmdebstrap.log" 2>&1 || {
        tail -n 20 "$dir/mmdebstrap.log" >&2
        exit 1
    }
    kernel=$(find "$dir/kernel/boot" -name 'vmlinuz-*' | head -n 1)
    version=${kernel##*/vmlinuz-}
    mv "$kernel" "$dir/vmlinuz"
    mkdir -p "$dir/root/usr/lib/modules"
    mv "$dir/kernel/lib/modules/$version" "$dir/root/usr/lib/modules/"
    emulated chroot "$dir/root" depmod "$version"
    rm -rf "$dir/kernel"
    touch "$dir/done"
fi

# The initramfs: busybox, the modules that reach the root, and an init that loads them, mounts the
# root read-only below a layer in memory, mounts the shared tree named on the kernel's command line
# at its path and hands over to the program named there.
modules=$(find "$dir/root/usr/lib/modules" -mindepth 1 -maxdepth 1 -type d | head -n 1)
initramfs=$(mktemp -d)
trap 'rm -rf "$initramfs"' EXIT
mkdir -p "$initramfs/bin" "$initramfs/modules" "$initramfs/root" "$initramfs/proc" "$initramfs/dev"
cp "$dir/root/bin/busybox" "$initramfs/bin/"
# Each module after those it needs; the names in a module's "depends=" string may write - as _.
load=()
add_module() {
    local file name dep
    file=$(find "$modules" -name "${1//_/[_-]}.ko" | head -n 1)
    [ -n "$file" ] || return 0 # built into the kernel
    for dep in $(tr '\0' '\n' <"$file" | sed -n 's/^depends=//p' | tr , ' '); do add_module "$dep"; done
    name=$(basename "$file")
    [[ " ${load[*]} " = *" $name "* ]] && return 0
    cp "$file" "$initramfs/modules/"
    load+=("$name")
}
for m in virtio_pci 9pnet_virtio 9p overlay; do add_module "$m"; done
{
    echo '#!/bin/busybox sh'
    echo 'export PATH=/bin'
    echo '/bin/busybox mount -t proc proc /proc'
    for name in "${load[@]}"; do echo "/bin/busybox insmod /modules/$name"; done
    cat <<'EOF'
arg() { /bin/busybox sed -n "s/.* $1=\([^ ]*\).*/\1/p" /proc/cmdline; }
share=$(arg share) program=$(arg program)
o=trans=virtio,version=9p2000.L,msize=512000
/bin/busybox mkdir -p /lower /rw
/bin/busybox mount -t 9p -o $o,cache=loose,ro root /lower
/bin/busybox mount -t tmpfs -o mode=755 rw /rw
/bin/busybox mkdir -p /rw/upper /rw/work
/bin/busybox mount -t overlay -o lowerdir=/lower,upperdir=/rw/upper,workdir=/rw/work root /root
/bin/busybox mkdir -p "/root$share"
/bin/busybox mount -t 9p -o $o,cache=mmap tree "/root$share"
/bin/busybox umount /proc
exec /bin/busybox switch_root /root "$program"
EOF
} >"$initramfs/init"
chmod 755 "$initramfs/init"
(cd "$initramfs" && find . | cpio -o -H newc --quiet | gzip -1 >"$dir/initrd.img.new")
mv "$dir/initrd.img.new" "$dir/initrd.img"
echo "$dir"
