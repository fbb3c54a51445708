#!/bin/sh
# The Depends field that a cross build works out for its Debian package
# (packaging/library-depends.cmake) is the one dpkg-shlibdeps gives, from
# the libraries' symbols files, for the same program built natively. Given
# a processor, for its cross-built program: dpkg-shlibdeps reads the cross
# toolchain's copies of the libraries, which name packages of their own
# (libgcc-s1-armhf-cross) and, for the C library, only the version of the
# toolchain's own; so there the C library is left to the native check.
#
# usage: tests/package-depends.sh PROGRAM [ARCH TRIPLET]
set -eu
program=$(realpath "$1")
arch=${2-}
triplet=${3-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# dpkg-shlibdeps reads a program where a source package's build puts it.
mkdir -p "$work/debian/weekday/DEBIAN" "$work/debian/weekday/usr/bin"
printf "Source: weekday\n\nPackage: weekday\nArchitecture: any\n" >"$work/debian/control"
cp "$program" "$work/debian/weekday/usr/bin/weekday"
readelf=readelf
if [ -n "$arch" ]; then
    readelf=$triplet-readelf
    debians=$(cd "$work" && DEB_HOST_ARCH=$arch dpkg-shlibdeps -l"/usr/$triplet/lib" -O \
        debian/weekday/usr/bin/weekday 2>/dev/null | sed -n 's/^shlibs:Depends=//p' |
        sed "s/-$arch-cross//g; s/:$arch//g")
else
    debians=$(cd "$work" && dpkg-shlibdeps -O debian/weekday/usr/bin/weekday | sed -n 's/^shlibs:Depends=//p')
fi
ours=$(cmake -D PROGRAM="$program" -D READELF="$readelf" -P "$(dirname "$0")/../packaging/library-depends.cmake" 2>&1)
echo "dpkg-shlibdeps: $debians"
echo "worked out:     $ours"
if [ -n "$arch" ]; then
    # all but libc6's
    debians=$(printf '%s\n' "$debians" | tr ',' '\n' | sed 's/^ *//' | grep -v '^libc6 ' || true)
    ours=$(printf '%s\n' "$ours" | tr ',' '\n' | sed 's/^ *//' | grep -v '^libc6 ' || true)
fi
[ "$ours" = "$debians" ]
