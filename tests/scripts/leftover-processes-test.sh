#!/usr/bin/env bash
# Runs the component tests that start processes of their own (a screen of their own with its
# X server and window manager, the program on it or without a display, the real chooser, a
# death test's child) and checks that none of those processes is left once the runner has
# gone: after a run that ends as it should, and after a runner killed in the middle, as a
# timeout kills it. Whatever the runner starts, and whatever that starts, carries a mark in
# its environment; nothing else here does.
set -euo pipefail
runner="$1"
work="$(mktemp -d)"
mark="$$-$RANDOM-$(date +%s%N)"

marked() {
    grep -lzx "VELVANE_LEFTOVER_MARK=$mark" /proc/[0-9]*/environ 2> /dev/null | cut -d / -f 3 || true
}

named() {
    for pid in $(marked); do
        [ "$(cat "/proc/$pid/comm" 2> /dev/null)" = "$1" ] && return 0
    done
    return 1
}

# Ended and not yet collected counts as ended.
running() {
    local state
    state="$(sed 's/.*) //' "/proc/$1/stat" 2> /dev/null | cut -d ' ' -f 1)"
    [ -n "$state" ] && [ "$state" != Z ]
}

# What a failed run left is ended here, so this test leaves nothing behind either.
end_marked() {
    for pid in $(marked); do
        kill -KILL "$pid" 2> /dev/null || true
    done
}
trap 'end_marked; rm -rf "$work"' EXIT

# env becomes the runner: its id is the runner's.
marked_runner=(env VELVANE_LEFTOVER_MARK="$mark" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "$runner")

# Processes that were asked to end are given a moment to do so.
check_none_left() {
    for _ in $(seq 100); do
        [ -z "$(marked)" ] && return 0
        sleep 0.1
    done

    {
        echo "$1 left these processes running:"
        for pid in $(marked); do
            ps -o pid=,ppid=,args= -p "$pid" || true
        done
        echo
        echo "The runner said:"
        cat "$work/output.txt"
    } >&2
    exit 1
}

mkdir -p "$work/home/Music"
# The screen tests (one starts the program there, one the real chooser from a death test's
# child), the close tests, whose children open the real chooser and the stand-in, and the
# starts of the program without a display, two of them in namespaces of their own.
tests="MainWindowOnASmallScreen.*:ChooserInFront.*:EachBox/CloseWithDialogsOpenTest.*:StartWithoutADisplay.*"

if ! "${marked_runner[@]}" --gtest_filter="$tests" > "$work/output.txt" 2>&1; then
    echo "The tests failed:" >&2
    cat "$work/output.txt" >&2
    exit 1
fi

check_none_left "A run of $tests"

# The runner killed while what it started is running: the program on a screen of its own,
# and the real chooser in a death test's child.
for case in "MainWindowOnASmallScreen.*:Velvane" "ChooserInFront.*:zenity"; do
    filter="${case%:*}"
    program="${case##*:}"
    "${marked_runner[@]}" --gtest_filter="$filter" > "$work/output.txt" 2>&1 &
    runner_pid=$!

    # Where the program is missing the test skips, and the runner ends by itself.
    for _ in $(seq 1200); do
        running "$runner_pid" && ! named "$program" || break
        sleep 0.1
    done

    kill -KILL "$runner_pid" 2> /dev/null || true
    wait "$runner_pid" 2> /dev/null || true
    check_none_left "A runner killed while $filter ran"
done
