# Builds for 64-bit ARM with Debian's cross compiler. The libraries are the arm64 builds of the Debian packages,
# installed beside the host's where they can be, or unpacked under ZENTROVA_ARM64_ROOT where they cannot. Programs
# run under qemu-user, with the cross compiler's own C library.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(ZENTROVA_ARM64_ROOT "" CACHE PATH "Where the arm64 packages that cannot be installed beside the host's are unpacked")
set(CMAKE_FIND_ROOT_PATH ${ZENTROVA_ARM64_ROOT} /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# The unpacked libraries are found at run time as well.
if(ZENTROVA_ARM64_ROOT)
    set(CMAKE_BUILD_RPATH ${ZENTROVA_ARM64_ROOT}/usr/lib/aarch64-linux-gnu ${ZENTROVA_ARM64_ROOT}/usr/lib)
endif()
# qemu-aarch64 plays the processor that QEMU_CPU names, such as max,sve-default-vector-length=32.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
