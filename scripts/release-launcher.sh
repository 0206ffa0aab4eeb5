#!/bin/sh
# @NAME@: starts @TITLE@ (@NAME@.bin beside this file) once the system has what it needs:
# a 64-bit x86 Linux, the GNU C library @GLIBC_FLOOR@ or newer and the desktop libraries in
# lib/system-libraries.txt. What is missing is said in one English line on stderr, and in a
# box where a display answers; the exit code is then 1.
case "${1:-}" in
    --help|-h)
        echo "Usage: $0 [--help]"
        echo "Starts @TITLE@ (@NAME@.bin beside this file) once the system has what it needs: a 64-bit"
        echo "x86 Linux, the GNU C library @GLIBC_FLOOR@ or newer, the desktop libraries listed in"
        echo "lib/system-libraries.txt and a display. What is missing is said on stderr (and in a box"
        echo "where a display answers), with exit code 1. Escape ends the production."
        exit 0 ;;
esac
here=$(cd -- "$(dirname -- "$0")" && pwd) || exit 1
program="$here/@NAME@.bin"
floor="@GLIBC_FLOOR@"
title="@TITLE@"

# The line on stderr, and a box beside it when a box program and a display are there; the
# box is left to the user, the launcher does not wait for it.
refuse() {
    echo "@NAME@: $1" >&2
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${ORVI_NO_BOX:-}" ]; then
        if command -v zenity >/dev/null 2>&1; then
            zenity --error --title="$title" --text="$1" >/dev/null 2>&1 &
        elif command -v kdialog >/dev/null 2>&1; then
            kdialog --title "$title" --error "$1" >/dev/null 2>&1 &
        elif command -v xmessage >/dev/null 2>&1; then
            xmessage -center -title "$title" "$1" >/dev/null 2>&1 &
        fi
    fi
    exit 1
}

# "2.31" older than "2.35"?
older() {
    [ "$1" = "$2" ] && return 1
    [ "$(printf '%s\n%s\n' "$1" "$2" | sort -t. -k1,1n -k2,2n | head -n 1)" = "$1" ]
}

machine=$(uname -m 2>/dev/null)
[ "$machine" = x86_64 ] ||
    refuse "this release is for 64-bit x86 Linux (x86_64); this machine is ${machine:-unknown}."
[ -x "$program" ] || refuse "$program is missing or not executable: unpack the whole archive again."

libc=$(getconf GNU_LIBC_VERSION 2>/dev/null | awk '{print $2}')
[ -n "$libc" ] || libc=$(ldd --version 2>/dev/null | awk 'NR == 1 {print $NF}')
if [ -n "$libc" ] && older "$libc" "$floor"; then
    refuse "this system's GNU C library (glibc) is $libc; this release needs glibc $floor or newer (@OLDEST@; see README.txt)."
fi

# The libraries the desktop must bring, as the dynamic loader would find them.
if command -v ldd >/dev/null 2>&1; then
    missing=$(ldd "$program" 2>/dev/null | awk '$2 == "=>" && $3 == "not" {print $1}')
    if [ -n "$missing" ]; then
        what=""
        for lib in $missing; do
            provider=$(awk -F'|' -v n="$lib" '$1 == n {print $2}' "$here/lib/system-libraries.txt" 2>/dev/null)
            what="$what${what:+, }$lib${provider:+ ($provider)}"
        done
        refuse "this system lacks $what; install it (every desktop Linux has it) and start again."
    fi
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    refuse "no display: start it from an X11 or Wayland desktop session (DISPLAY and WAYLAND_DISPLAY are unset)."
fi
exec "$program" "$@"
