#!/bin/sh
# arm64_root.sh: lays out build-arm64-root, an arm64 Debian root with the packages of tools/arm64-root-packages.txt, for
# the arm64 builds to compile against and for qemu-user to run them in. The packages are unpacked, not installed: no
# arm64 program runs to configure them, so the links that their scripts would make are made here. The root is kept
# until its list changes.
set -eu
root=build-arm64-root
list=tools/arm64-root-packages.txt
cmp -s "$list" "$root/.packages" 2>/dev/null && exit 0

tools/install_packages.sh tools/arm64-packages.txt
rm -rf "$root"
# From the host's own package sources, so that both builds use the same versions of the libraries.
sources=$(ls /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
[ -n "$sources" ] || { echo "arm64_root.sh: the host has no package sources" >&2; exit 1; }
# shellcheck disable=SC2086 # one argument a file
mmdebstrap --quiet --variant=extract --architectures=arm64 --include="$(sed 's/#.*//' "$list" | xargs | tr ' ' ,)" \
    bookworm "$root" $sources

# The reference BLAS and LAPACK are alternatives, chosen by links that their installation would make.
lib=$root/usr/lib/aarch64-linux-gnu
for alternative in blas/libblas.so.3 lapack/liblapack.so.3; do
    [ -e "$lib/$alternative" ] && ln -sf "$alternative" "$lib/${alternative#*/}"
done
cp "$list" "$root/.packages"
