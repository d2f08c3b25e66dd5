#!/bin/sh
# Runs a program of the arm64 build: on an arm64 machine as it is, elsewhere under qemu-user with
# the arm64 root's libraries and Qt plugins. The build runs its own programs through it, and so
# does ctest: the same build tree is tested in the arm64 virtual machine.
# usage: tools/arm64-run.sh ROOT PROGRAM [ARGUMENTS...]
root=$1
shift
[ "$(uname -m)" = aarch64 ] && exec "$@"
QT_PLUGIN_PATH=$root/usr/lib/aarch64-linux-gnu/qt6/plugins exec qemu-aarch64-static -L "$root" "$@"
