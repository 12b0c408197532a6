#!/bin/bash
# check_install.sh [BUILD_FOLDER]
# Installs a finished build, moves the installation, and checks that it works from there: the libraries export only
# their interface and find their resources, and the examples, as the README shows them, build against the CMake package
# and read a symbol.
set -euo pipefail

source=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "check_install: $*" >&2
    exit 1
}

expect() {
    local wanted=$1 printed
    shift
    printed=$(timeout 60 "$@") || fail "$1 failed"
    [ "$printed" = "$wanted" ] || fail "$1 printed '$printed' instead of '$wanted'"
}

# A failure the program saw coming: its status, in good time, and the complaint it prints.
refuses() {
    local status=$1 complaint=$2 printed
    shift 2
    printed=$(timeout 60 "$@" 2>&1) && fail "$* succeeded"
    local got=$?
    [ "$got" = "$status" ] || fail "$* ended with status $got instead of $status: '$printed'"
    [[ $printed == *"$complaint"* ]] || fail "$* printed '$printed', not '$complaint'"
}

# The README shows the examples as they stand.
for example in "$source"/examples/*.cpp; do
    python3 -c 'import sys; sys.exit(f"```cpp\n{open(sys.argv[2]).read()}```" not in open(sys.argv[1]).read())' \
        "$source/README.md" "$example" || fail "README.md does not show $(basename "$example") as it stands"
done

cmake --install "${1:-$source/build}" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/prefix"
cd "$work"

strays=$(find prefix -name 'libZentrova*.so' -exec nm --dynamic --demangle --defined-only {} \; |
    grep -Ev '^\w+ \w ((typeinfo|typeinfo name|vtable) for )?Zentrova(Core|SDK)::' || true)
[ -z "$strays" ] || fail "exported by mistake: $strays"

cmake -S "$source/examples" -B examples -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build examples

# Pictures one after another are a video. The scanner view reads only what it shows, a 16:9 crop of the frame.
zint --barcode=QRCODE --data=Installed --scale=4 --quietzones --whitesp=14 --output=symbol.png
for _ in $(seq 50); do cat symbol.png; done >video

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
expect Installed examples/read_image symbol.png
expect Installed examples/scan_camera video
expect "symbol.png: QR: Installed" prefix/bin/zentrova scan symbol.png
expect "QR: Installed" prefix/bin/zentrova-camera --template qr video

# What a user meets first: a wrong name, a video with nothing on it, no display.
zint --barcode=CODE128 --data=Nothing --scale=4 --output=other.png
for _ in $(seq 20); do cat other.png; done >blank
refuses 2 "'missing.png' does not exist" examples/read_image missing.png
refuses 1 "" examples/read_image other.png
refuses 2 "cannot open 'missing.mp4'" examples/scan_camera missing.mp4
refuses 1 "no QR code read in 'blank'" examples/scan_camera blank
refuses 2 "no display" env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY examples/scan_camera video

# The document detector's models and the OCR data are found among the installed resources.
printed=$(timeout 60 prefix/bin/zentrova scan --types idDocument "$source/tests/documents/data/passport.jpg") ||
    fail "zentrova read no passport"
[[ $printed == *": MRZ: document_type: Passport"* ]] || fail "zentrova read the passport as '$printed'"
echo "The installed copy works."
