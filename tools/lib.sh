# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Shell functions the scripts and the script tests share. Source it:
#     . "$src/tools/lib.sh"
# fail names the script by $me (default: the script's file name) and runs
# on_fail first when the script defines it (to show a log, to clean up).

# step TEXT: a heading in the log.
step() { printf '\n==== %s\n' "$*"; }

# fail TEXT: says what failed and ends the script with status 1.
fail() {
    echo "${me:-${0##*/}}: $*" >&2
    if declare -F on_fail >/dev/null; then
        on_fail
    fi
    exit 1
}

# job_count: how many jobs to build and test with (QUIMBEL_JOBS, default:
# the number of cores).
job_count() { echo "${QUIMBEL_JOBS:-$(nproc)}"; }

# progress_filter: passes a build's output on without the progress lines of
# make and ninja, so what the compiler and the linker say stands out.
progress_filter() {
    grep -v -E -e '^\[ *[0-9]+%\] ' -e '^\[[0-9]+/[0-9]+\] ' \
        -e '^(Consolidate compiler generated dependencies|Scanning dependencies) ' \
        -e '^g?make(\[[0-9]+\])?: (Entering|Leaving) directory' -e '^Automatic (MOC and UIC|RCC) for ' || true
}

# quiet_build ARGS...: cmake --build ARGS through progress_filter; fails as
# the build fails.
quiet_build() {
    cmake --build "$@" 2>&1 | progress_filter
    return "${PIPESTATUS[0]}"
}

# window_shown [TITLE]: waits up to 60 s for a visible window titled TITLE
# (default: the game's). A search can fail while Wine makes and drops
# windows of its own, so it is asked again until it answers.
window_shown() {
    local title=${1:-Quimbel} _
    for _ in $(seq 600); do
        xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
