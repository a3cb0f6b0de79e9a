# The Windows programs: Setup.exe with its resources, and the end-to-end tests under Wine.
enable_language(C RC)

# Static, stripped and reproducible: no runtime DLL, no link time stamp, no section that nothing
# uses (MinSizeRel gives -Os).
set(WINDOWS_LINK_OPTIONS -static -s -Wl,--gc-sections -Wl,--no-insert-timestamp)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/res/Setup.ico
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/res
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/res/make-icon.py ${CMAKE_BINARY_DIR}/res/Setup.ico
  DEPENDS ${CMAKE_SOURCE_DIR}/res/make-icon.py
  VERBATIM)
set_source_files_properties(res/Setup.rc res/SetupCheck.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_BINARY_DIR}/res/Setup.ico;${CMAKE_BINARY_DIR}/generated/Version.h;${CMAKE_SOURCE_DIR}/res/Setup.manifest;${CMAKE_SOURCE_DIR}/res/SetupCheck.manifest")

# The resource compiler gets the include folders as quoted arguments, so that a path with spaces holds.
set(RESOURCE_INCLUDES ${CMAKE_BINARY_DIR}/res ${CMAKE_SOURCE_DIR}/res ${CMAKE_BINARY_DIR}/generated)

add_executable(Setup src/core/main.cpp res/Setup.rc)
target_include_directories(Setup PRIVATE ${RESOURCE_INCLUDES})
target_link_libraries(Setup PRIVATE installer)
target_link_options(Setup PRIVATE ${WINDOWS_LINK_OPTIONS})

add_executable(SetupCheck src/check/main.cpp res/SetupCheck.rc)
target_include_directories(SetupCheck PRIVATE ${RESOURCE_INCLUDES})
target_link_libraries(SetupCheck PRIVATE checker)
target_link_options(SetupCheck PRIVATE ${WINDOWS_LINK_OPTIONS})

enable_testing()
add_subdirectory(tests/e2e)
