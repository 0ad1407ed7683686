# The Windows zip, included by the top CMakeLists.txt when the target is
# Windows.
# build-windows/zanto-lite-VERSION-windows-x86_64.zip: the two exes, a short read-me
# and the copyright notice, with Windows line ends on the text.
set(zanto_zip ${CMAKE_BINARY_DIR}/zanto-lite-${PROJECT_VERSION}-windows-x86_64.zip)
set(zanto_zip_dir ${CMAKE_BINARY_DIR}/zip)
# The read-me says where this build's Print goes (src/printer/windows).
set(VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows-readme.txt ${CMAKE_BINARY_DIR}/README.txt
               @ONLY)
add_custom_command(OUTPUT ${zanto_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${zanto_zip_dir} ${zanto_zip}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zanto_zip_dir}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zanto-lite> ${zanto_zip_dir}/zanto-lite.exe
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zanto-table> ${zanto_zip_dir}/zanto-table.exe
  COMMAND sed -e "s/$/\\r/" ${CMAKE_BINARY_DIR}/README.txt > ${zanto_zip_dir}/README.txt
  COMMAND sed -e "s/$/\\r/" ${CMAKE_SOURCE_DIR}/packaging/copyright > ${zanto_zip_dir}/COPYRIGHT.txt
  COMMAND cd ${zanto_zip_dir} && zip -q -X ${zanto_zip} zanto-lite.exe zanto-table.exe README.txt COPYRIGHT.txt
  DEPENDS zanto-lite zanto-table ${CMAKE_BINARY_DIR}/README.txt
          ${CMAKE_SOURCE_DIR}/packaging/copyright
  VERBATIM)
add_custom_target(windows-zip ALL DEPENDS ${zanto_zip})
