# zentrova_library(NAME [DEPENDS targets...])
# Makes the static library zv_NAME of all sources under src/NAME. It sees only what it depends on at link time.
# For a sub-folder, an underscore stands for the slash: platform/system is zv_platform_system.
function(zentrova_library name)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
    if(NOT sources)
        file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/empty.cpp CONTENT "")
        set(sources ${CMAKE_BINARY_DIR}/empty.cpp)
    endif()
    string(REPLACE / _ target zv_${name})
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
endfunction()

# zentrova_shared_library(NAME NAMESPACE namespace FROM targets...)
# Makes and installs libNAME: the whole of these static libraries, with nothing exported but the namespace.
function(zentrova_shared_library name)
    cmake_parse_arguments(ARG "" "NAMESPACE" "FROM" ${ARGN})
    string(LENGTH ${ARG_NAMESPACE} length)
    set(mangled_namespace ${length}${ARG_NAMESPACE})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/exports.map.in ${name}.map @ONLY)

    list(TRANSFORM ARG_FROM REPLACE ".+" "$<TARGET_OBJECTS:\\0>" OUTPUT_VARIABLE objects)
    add_library(${name} SHARED ${objects})
    target_link_libraries(${name} PRIVATE ${ARG_FROM})
    target_compile_features(${name} INTERFACE cxx_std_20)
    target_include_directories(${name} INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)
    target_link_options(${name} PRIVATE LINKER:--version-script=${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
    if(NOT ZENTROVA_SANITIZE)
        target_link_options(${name} PRIVATE LINKER:--no-undefined)
    endif()
    set_target_properties(${name} PROPERTIES
        LINKER_LANGUAGE CXX
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR}
        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
        INSTALL_RPATH $ORIGIN)
    install(TARGETS ${name} EXPORT Zentrova INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endfunction()

# zentrova_tests(NAME [SERIAL] [DEPENDS targets...])
# Makes the program NAME_tests of all sources under tests/NAME and registers its cases with CTest. SERIAL cases run
# while no other test does, as cases that bound their own time must: cores that other work shares run slower.
function(zentrova_tests name)
    cmake_parse_arguments(ARG "SERIAL" "" "DEPENDS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name}_tests ${sources} ${PROJECT_SOURCE_DIR}/tests/support/leak_check.cpp)
    target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name}_tests PRIVATE ${ARG_DEPENDS} GTest::gmock GTest::gtest_main)
    set(properties LABELS ${name})
    if(ARG_SERIAL)
        list(APPEND properties RUN_SERIAL TRUE)
    endif()
    if(ZENTROVA_SANITIZE MATCHES "thread")
        list(APPEND properties ENVIRONMENT "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan-suppressions.txt")
    elseif(ZENTROVA_SANITIZE MATCHES "address")
        list(APPEND properties ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan-suppressions.txt")
    endif()
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
