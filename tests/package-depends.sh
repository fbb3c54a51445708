#!/bin/sh
# The Depends field that a cross build works out for its Debian package
# (packaging/glibc-depends.cmake) is the one dpkg-shlibdeps gives, from
# libc6's symbols file, for the same program built natively.
#
# usage: tests/package-depends.sh PROGRAM
set -eu
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# dpkg-shlibdeps reads a program where a source package's build puts it.
mkdir -p "$work/debian/weekday/DEBIAN" "$work/debian/weekday/usr/bin"
printf "Source: weekday\n\nPackage: weekday\nArchitecture: any\n" >"$work/debian/control"
cp "$program" "$work/debian/weekday/usr/bin/weekday"
debians=$(cd "$work" && dpkg-shlibdeps -O debian/weekday/usr/bin/weekday | sed -n 's/^shlibs:Depends=//p')
ours=$(cmake -D PROGRAM="$program" -P "$(dirname "$0")/../packaging/glibc-depends.cmake" 2>&1)
echo "dpkg-shlibdeps: $debians"
echo "worked out:     $ours"
[ "$ours" = "$debians" ]
