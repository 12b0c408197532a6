# The imaging library and the libraries below it, with their tests: what a cross-build for another processor needs
# first, since the vector kernels are where the processors differ. It asks for no other dependency.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(Highway REQUIRED IMPORTED_TARGET libhwy)
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET egl glesv2)

zentrova_library(foundation)
zentrova_library(ecc DEPENDS zv_foundation)
zentrova_library(model DEPENDS zv_foundation)
zentrova_library(platform/system DEPENDS ${CMAKE_DL_LIBS})
target_compile_definitions(zv_platform_system PRIVATE ZENTROVA_LIBRARY_TO_RESOURCES="../share/zentrova")
zentrova_library(platform/gpu DEPENDS zv_platform_system PkgConfig::GLES)
zentrova_library(imaging DEPENDS zv_model zv_platform_gpu PkgConfig::Highway)
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/imaging/kernels/cell_sums.cpp
    ${PROJECT_SOURCE_DIR}/src/imaging/kernels/exact_bilinear.cpp PROPERTIES
    COMPILE_OPTIONS -ffp-contract=off)

enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
find_library(ZINT_LIBRARY zint REQUIRED)
find_path(ZINT_INCLUDE_DIR zint.h REQUIRED)
add_library(test_render STATIC ${PROJECT_SOURCE_DIR}/tests/support/render.cpp)
target_include_directories(test_render PUBLIC ${PROJECT_SOURCE_DIR}/tests ${ZINT_INCLUDE_DIR})
target_link_libraries(test_render PUBLIC zv_foundation ${ZINT_LIBRARY})

zentrova_tests(foundation DEPENDS zv_foundation)
zentrova_tests(ecc DEPENDS zv_ecc)
zentrova_tests(model DEPENDS zv_model)
zentrova_tests(imaging DEPENDS zv_imaging test_render)
