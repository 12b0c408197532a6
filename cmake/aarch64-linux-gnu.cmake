# Builds for 64-bit ARM with Debian's cross compiler, against an arm64 Debian root that tools/arm64_root.sh lays out:
# the headers and libraries of its packages, and at run time its loader and C library, under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# An x86-64 build has no fused multiply-add outside the vector kernels, so neither does this one: the two round alike
# and read the same pictures the same way.
set(CMAKE_C_FLAGS_INIT -ffp-contract=off)
set(CMAKE_CXX_FLAGS_INIT -ffp-contract=off)

set(ZENTROVA_ARM64_ROOT "" CACHE PATH "The arm64 Debian root to build against")
if(NOT IS_DIRECTORY "${ZENTROVA_ARM64_ROOT}/usr/lib/aarch64-linux-gnu")
    message(FATAL_ERROR "No arm64 root at '${ZENTROVA_ARM64_ROOT}': tools/arm64_root.sh lays it out")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZENTROVA_ARM64_ROOT)
set(CMAKE_SYSROOT ${ZENTROVA_ARM64_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${ZENTROVA_ARM64_ROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    ${ZENTROVA_ARM64_ROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${ZENTROVA_ARM64_ROOT}/usr/share/pkgconfig)

# qemu-aarch64 plays the processor that QEMU_CPU names, such as max,sve-default-vector-length=32.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${ZENTROVA_ARM64_ROOT})
