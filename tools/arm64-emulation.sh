# shellcheck shell=bash
# emulated COMMAND...: runs COMMAND as root in a user and mount namespace of its own in which arm64
# programs run under qemu-user (a binfmt_misc entry of that namespace alone), so that the machine's
# own binfmt_misc is left as it is. The namespace, with every mount made in it, ends with COMMAND;
# COMMAND and all it started are killed if the caller is. Sourced by the arm64 scripts.
emulated() {
    local fifo pid child status=0
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    # The inner shell waits until its users and groups are mapped one to one onto the machine's.
    # shellcheck disable=SC2016 # expanded by the inner shell
    unshare --user --mount --pid --propagation private --fork --kill-child bash -c '
        read -r _ <"$0"
        mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
        printf %s ":qemu-aarch64:M::\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00:\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-aarch64-static:FC" \
            >/proc/sys/fs/binfmt_misc/register
        exec "$@"' "$fifo" "$@" &
    pid=$!
    for _ in $(seq 200); do
        child=$(pgrep -P "$pid" || true)
        [ -n "$child" ] && break
        sleep 0.05
    done
    if [ -z "$child" ]; then
        rm -f "$fifo"
        kill "$pid" 2>/dev/null || true
        echo "emulated: no namespace" >&2
        return 1
    fi
    echo '0 0 65536' >"/proc/$child/uid_map"
    echo '0 0 65536' >"/proc/$child/gid_map"
    echo go >"$fifo"
    rm -f "$fifo"
    wait "$pid" || status=$?
    return "$status"
}
