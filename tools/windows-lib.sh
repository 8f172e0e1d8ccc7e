# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# The Windows scripts' shared part: the two architectures and what goes with
# each. x86_64 is 64-bit Windows (build-windows/), i686 32-bit Windows
# (build-windows32/); QUIMBEL_BUILD_WINDOWS and QUIMBEL_BUILD_WINDOWS32 name
# other build folders.

# Sets arches from an argument x86_64, i686 or all (the default: both).
# shellcheck disable=SC2034 # the callers read arches
windows_arches() {
    case ${1:-all} in
        x86_64|i686) arches=("$1") ;;
        all) arches=(x86_64 i686) ;;
        *) echo "unknown architecture: $1 (x86_64, i686 or all)" >&2; return 2 ;;
    esac
}

# Whether $1 names an architecture (or all).
windows_arch_word() { case ${1:-} in x86_64|i686|all) return 0 ;; *) return 1 ;; esac; }

# The build folder of architecture $1, under the sources $src.
windows_build_dir() {
    case $1 in
        x86_64) echo "${QUIMBEL_BUILD_WINDOWS:-$src/build-windows}" ;;
        i686) echo "${QUIMBEL_BUILD_WINDOWS32:-$src/build-windows32}" ;;
    esac
}

# The architecture of $1 as Windows names it, in the packages' names.
windows_arch_name() { case $1 in x86_64) echo x64 ;; i686) echo x86 ;; esac; }

# The Wine prefix kind that runs architecture $1's programs as its Windows.
windows_winearch() { case $1 in x86_64) echo win64 ;; i686) echo win32 ;; esac; }
