# The Windows build, included by the top CMakeLists.txt when the target is
# Windows: the exe, its zip, and the suites that need neither curses nor the
# print spooler.
# windows.h without its rarely used parts and without the min and max macros.
target_compile_definitions(zanto_flags INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX)

foreach(dir state console terminal printer ballistics report app winconsole)
  add_subdirectory(src/${dir})
endforeach()

add_executable(zanto-lite src/main_windows.cpp)
target_link_libraries(zanto-lite PRIVATE zanto_app zanto_winconsole zanto_printer zanto_flags)
# Windows names hold backslashes (\\server\printer, C:\printed.txt): each is
# doubled to stay itself in the C string.
string(REPLACE "\\" "\\\\" zanto_printer_literal "${ZANTO_PRINTER}")
target_compile_definitions(zanto-lite PRIVATE ZANTO_PRINTER="${zanto_printer_literal}")
set_target_properties(zanto-lite PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# No DLL beside the exe: the C++ runtime and the threads library are linked in.
target_link_options(zanto-lite PRIVATE -static -s)

# build-windows/zanto-lite-VERSION-windows-x86_64.zip: the exe, a short read-me
# and the copyright notice, with Windows line ends on the text.
set(zanto_zip ${CMAKE_BINARY_DIR}/zanto-lite-${PROJECT_VERSION}-windows-x86_64.zip)
set(zanto_zip_dir ${CMAKE_BINARY_DIR}/zip)
add_custom_command(OUTPUT ${zanto_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${zanto_zip_dir} ${zanto_zip}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zanto_zip_dir}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zanto-lite> ${zanto_zip_dir}/zanto-lite.exe
  COMMAND sed -e "s/@VERSION@/${PROJECT_VERSION}/" -e "s/$/\\r/"
          ${CMAKE_SOURCE_DIR}/packaging/windows-readme.txt > ${zanto_zip_dir}/README.txt
  COMMAND sed -e "s/$/\\r/" ${CMAKE_SOURCE_DIR}/packaging/copyright > ${zanto_zip_dir}/COPYRIGHT.txt
  COMMAND cd ${zanto_zip_dir} && zip -q -X ${zanto_zip} zanto-lite.exe README.txt COPYRIGHT.txt
  DEPENDS zanto-lite ${CMAKE_SOURCE_DIR}/packaging/windows-readme.txt
          ${CMAKE_SOURCE_DIR}/packaging/copyright
  VERBATIM)
add_custom_target(windows-zip ALL DEPENDS ${zanto_zip})

# The suites need GoogleTest's sources (Debian's googletest) to build for the target.
if(NOT ZANTO_BUILD_TESTS OR NOT EXISTS /usr/src/googletest/CMakeLists.txt)
  message(STATUS "Tests: not built (ZANTO_BUILD_TESTS=OFF or no /usr/src/googletest)")
  return()
endif()
add_subdirectory(src/testing)
add_subdirectory(src/reference)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
enable_testing()
include(GoogleTest)
add_subdirectory(tests)
