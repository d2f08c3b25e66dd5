#!/usr/bin/env bash
# Runs a command in an arm64 virtual machine: qemu-system-aarch64 (-M virt, 4 cores, software
# emulation) boots Debian's arm64 kernel on the root of tools/arm64-root.sh, read-only below a layer
# in memory so that the cached root is never changed, with this tree shared read-write at the same
# path. The command runs as root in the current folder, as the machine's first process after
# tools/arm64-boot.sh has mounted the system's file systems (no init system); what it prints comes
# here, and its exit status is this script's. A machine still running after BOUND seconds is
# killed, and so is one whose caller ends; the script then fails.
# usage: tools/arm64-vm.sh ROOTDIR BOUND COMMAND [ARGUMENTS...]   (ROOTDIR: arm64-root.sh's folder)
set -euo pipefail
dir=$(realpath "$1") bound=$2
shift 2
tree=$(cd "$(dirname "$0")/.." && pwd)
state=$(mktemp -d "$tree/build-arm64-vm.XXXXXX")
trap 'rm -rf "$state"' EXIT
trap 'exit 1' INT TERM

# What to run, and where: read by tools/arm64-boot.sh inside.
{
    printf 'cd %q\n' "$PWD"
    printf 'command=('
    printf '%q ' "$@"
    printf ')\n'
} >"$state/command"
# The serial console is the command's output; its line ends are the terminal's.
status=0
setpriv --pdeathsig KILL timeout --kill-after=10 "$bound" setpriv --pdeathsig KILL \
    qemu-system-aarch64 -M virt -cpu max,pauth-impdef=on -smp 4 -m 4096 -accel tcg,thread=multi \
    -display none -monitor none -serial stdio -nic none -no-reboot \
    -kernel "$dir/vmlinuz" -initrd "$dir/initrd.img" \
    -append "console=ttyAMA0 quiet loglevel=3 panic=-1 share=$tree program=$tree/tools/arm64-boot.sh state=$state" \
    -fsdev "local,id=root,path=$dir/root,security_model=none,readonly=on" \
    -device virtio-9p-pci,fsdev=root,mount_tag=root \
    -fsdev "local,id=tree,path=$tree,security_model=none" \
    -device virtio-9p-pci,fsdev=tree,mount_tag=tree \
    </dev/null > >(sed -u 's/\r$//') || status=$?
if [ ! -s "$state/status" ]; then
    [ "$status" -eq 124 ] && echo "arm64-vm.sh: the machine was still running after $bound s" >&2
    echo "arm64-vm.sh: the command did not finish (qemu: $status)" >&2
    exit 1
fi
exit "$(cat "$state/status")"
