# The default background picture beside Marovel.exe, and the release package: a zip holding
# Marovel.exe, the screen saver Marovel.scr and that b.bmp in one folder, which runs on Windows
# by double-click once it is extracted (the program reads b.bmp from its working directory,
# which Explorer sets to the program's folder; the saver reads it from its own folder).
# Included by the top-level CMakeLists.txt in the Windows build, after app/ and saver/.
set(MAROVEL_VERSION 1.0)

# b.bmp is drawn by the native build's host tool, never copied from elsewhere.
set(MAROVEL_BACKGROUND ${CMAKE_BINARY_DIR}/app/b.bmp)
add_custom_command(
  OUTPUT ${MAROVEL_BACKGROUND}
  COMMAND ${MAROVEL_HOST_TOOLS_DIR}/make_background ${MAROVEL_BACKGROUND}
  DEPENDS ${MAROVEL_HOST_TOOLS_DIR}/make_background
  COMMENT "Drawing the default background picture b.bmp")
add_custom_target(marovel_background ALL DEPENDS ${MAROVEL_BACKGROUND})

set(_release_name Marovel-${MAROVEL_VERSION})
set(_release_stage ${CMAKE_BINARY_DIR}/release)
set(MAROVEL_RELEASE_ZIP ${CMAKE_BINARY_DIR}/${_release_name}.zip)
if(CMAKE_STRIP)
  set(_strip_exe ${CMAKE_STRIP} --strip-debug ${_release_stage}/${_release_name}/Marovel.exe
                 ${_release_stage}/${_release_name}/Marovel.scr)
else()
  set(_strip_exe ${CMAKE_COMMAND} -E true)
endif()
add_custom_command(
  OUTPUT ${MAROVEL_RELEASE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_release_stage} ${MAROVEL_RELEASE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_release_stage}/${_release_name}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Marovel> $<TARGET_FILE:MarovelSaver>
          ${MAROVEL_BACKGROUND} ${_release_stage}/${_release_name}/
  COMMAND ${_strip_exe}
  COMMAND ${CMAKE_COMMAND} -E chdir ${_release_stage}
          ${CMAKE_COMMAND} -E tar cf ${MAROVEL_RELEASE_ZIP} --format=zip ${_release_name}
  DEPENDS Marovel MarovelSaver ${MAROVEL_BACKGROUND}
  COMMENT "Packing ${_release_name}.zip")
add_custom_target(marovel_release ALL DEPENDS ${MAROVEL_RELEASE_ZIP})
