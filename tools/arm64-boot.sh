#!/bin/bash
# The first process of the arm64 virtual machine of tools/arm64-vm.sh: mounts the system's file
# systems, runs the command that arm64-vm.sh left in its state folder (named on the kernel's
# command line), writes the command's exit status there and powers the machine off. /tmp is the
# root's own folder, as on the machines the tests are written on; the root lies in memory anyway.
set -u
mount -t proc proc /proc
mount -t sysfs sys /sys
# Control groups as a desktop has them, with the memory controller for the groups below.
mount -t cgroup2 cgroup2 /sys/fs/cgroup
echo +memory >/sys/fs/cgroup/cgroup.subtree_control
mount -t devtmpfs dev /dev
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs -o mode=1777 shm /dev/shm
mount -t tmpfs -o mode=755 run /run
busybox ip link set lo up
busybox hostname arm64
export PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 TERM=dumb
state=$(sed -n 's/.* state=\([^ ]*\).*/\1/p' /proc/cmdline)
command=()
# shellcheck source=/dev/null # written by arm64-vm.sh
source "$state/command"
status=0
"${command[@]}" || status=$?
echo "$status" >"$state/status"
sync
echo o >/proc/sysrq-trigger
sleep 60
