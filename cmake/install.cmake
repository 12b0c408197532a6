# The libraries and programs install themselves. Here are the headers, the resources and the CMake package.
include(CMakePackageConfigHelpers)

install(DIRECTORY include/ TYPE INCLUDE)
install(DIRECTORY resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zentrova OPTIONAL)

set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/Zentrova)
install(EXPORT Zentrova NAMESPACE Zentrova:: FILE ZentrovaConfig.cmake DESTINATION ${package_folder})
write_basic_package_version_file(ZentrovaConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZentrovaConfigVersion.cmake DESTINATION ${package_folder})
