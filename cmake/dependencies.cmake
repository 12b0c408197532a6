# Libraries of the core. All come from the Debian packages in packages.txt.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(Highway REQUIRED IMPORTED_TARGET libhwy)
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET egl glesv2)
pkg_check_modules(KissFFT REQUIRED IMPORTED_TARGET kissfft-float)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(Leptonica REQUIRED IMPORTED_TARGET lept)
