#!/bin/sh
# arm64.sh JOBS: cross-builds the imaging library and its tests for arm64, and runs them under qemu-user on processors
# with SVE vectors of 512, 256 and 128 bits. The kernels' tests run on every target the processor has: NEON and SVE
# on each, SVE_256 and SVE2_128 where the length is theirs. The GPU's tests are left out: Mesa's software renderer,
# itself emulated, takes minutes for each.
set -eu

tools/arm64_root.sh
cmake --preset arm64 >/dev/null
cmake --build build-arm64 -j "$1"
for length in 64 32 16; do
    echo "arm64 tests with $((8 * length))-bit vectors:"
    rm -f build-arm64/*_tests.cmake  # which tests there are depends on the processor's targets
    if ! QEMU_CPU=max,sve-default-vector-length=$length ctest --test-dir build-arm64 -j "$1" -E '^Gpu\.' \
        --output-on-failure --no-tests=error --timeout 600 >build-arm64/ctest.log 2>&1; then
        cat build-arm64/ctest.log
        exit 1
    fi
    grep -E 'tests passed|Total Test time' build-arm64/ctest.log
done
