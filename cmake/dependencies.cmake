# Libraries of the core. All come from the Debian packages in packages.txt.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(Highway REQUIRED IMPORTED_TARGET libhwy)
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET egl glesv2)
pkg_check_modules(KissFFT REQUIRED IMPORTED_TARGET kissfft-float)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(Leptonica REQUIRED IMPORTED_TARGET lept)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)

# Libraries of the modules that the core loads on first use.
find_path(TESSERACT_INCLUDE_DIR tesseract/baseapi.h REQUIRED)
find_library(TESSERACT_LIBRARY tesseract REQUIRED)
# OpenCV's own package files come only with the whole of OpenCV.
find_path(OPENCV_INCLUDE_DIR opencv2/dnn.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(OPENCV_CORE_LIBRARY opencv_core REQUIRED)
find_library(OPENCV_DNN_LIBRARY opencv_dnn REQUIRED)

# Libraries of the scanner.
pkg_check_modules(PangoCairo REQUIRED IMPORTED_TARGET pangocairo)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(FFmpeg REQUIRED IMPORTED_TARGET libavcodec libavdevice libavformat libavutil libswscale)
pkg_check_modules(Curl REQUIRED IMPORTED_TARGET libcurl>=7.85)
