# The default background picture beside Marovel.exe, and the release packages: a zip holding
# Marovel.exe, the screen saver Marovel.scr, that b.bmp, README.txt and LICENSE.txt in one
# folder, which runs on Windows by double-click once it is extracted (the program reads b.bmp
# from its working directory, which Explorer sets to the program's folder; the saver reads it
# from its own folder); and the installer Marovel-<version>-setup.exe (packaging/marovel.nsi)
# holding the same files. Included by the top-level CMakeLists.txt in the Windows build, after
# app/ and saver/.
set(MAROVEL_VERSION 1.0)

# The version details of both programs (res/version.rc) from that one number: as written, and
# as the four numbers of the fixed part, missing ones 0.
string(REPLACE "." ";" _version_parts ${MAROVEL_VERSION})
list(APPEND _version_parts 0 0 0)
list(SUBLIST _version_parts 0 4 _version_parts)
list(JOIN _version_parts "," _version_numbers)
foreach(_program Marovel MarovelSaver)
  target_sources(${_program} PRIVATE ${CMAKE_SOURCE_DIR}/res/version.rc)
  target_compile_definitions(
    ${_program} PRIVATE $<$<COMPILE_LANGUAGE:RC>:MAROVEL_VERSION=${MAROVEL_VERSION}>
                        $<$<COMPILE_LANGUAGE:RC>:MAROVEL_VERSION_NUMBERS=${_version_numbers}>)
endforeach()
target_compile_definitions(MarovelSaver PRIVATE $<$<COMPILE_LANGUAGE:RC>:MAROVEL_SAVER>)

# b.bmp is drawn by the native build's host tool, never copied from elsewhere.
set(MAROVEL_BACKGROUND ${CMAKE_BINARY_DIR}/app/b.bmp)
add_custom_command(
  OUTPUT ${MAROVEL_BACKGROUND}
  COMMAND ${MAROVEL_HOST_TOOLS_DIR}/make_background ${MAROVEL_BACKGROUND}
  DEPENDS ${MAROVEL_HOST_TOOLS_DIR}/make_background
  COMMENT "Drawing the default background picture b.bmp")
add_custom_target(marovel_background ALL DEPENDS ${MAROVEL_BACKGROUND})

# The two texts for Windows users, with Windows line ends, the version filled in.
set(_release_texts ${CMAKE_BINARY_DIR}/release-texts)
configure_file(${CMAKE_SOURCE_DIR}/packaging/README.txt ${_release_texts}/README.txt @ONLY
               NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${_release_texts}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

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
          ${MAROVEL_BACKGROUND} ${_release_texts}/README.txt ${_release_texts}/LICENSE.txt
          ${_release_stage}/${_release_name}/
  COMMAND ${_strip_exe}
  COMMAND ${CMAKE_COMMAND} -E chdir ${_release_stage}
          ${CMAKE_COMMAND} -E tar cf ${MAROVEL_RELEASE_ZIP} --format=zip ${_release_name}
  DEPENDS Marovel MarovelSaver ${MAROVEL_BACKGROUND} ${_release_texts}/README.txt
          ${_release_texts}/LICENSE.txt
  COMMENT "Packing ${_release_name}.zip")

# The installer, from the files the zip was packed from (Debian's nsis).
find_program(MAROVEL_MAKENSIS makensis REQUIRED)
set(MAROVEL_INSTALLER ${CMAKE_BINARY_DIR}/${_release_name}-setup.exe)
add_custom_command(
  OUTPUT ${MAROVEL_INSTALLER}
  COMMAND ${MAROVEL_MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${MAROVEL_VERSION}
          -DSTAGE=${_release_stage}/${_release_name} -DICON=${CMAKE_BINARY_DIR}/res/main.ico
          -DOUTFILE=${MAROVEL_INSTALLER} ${CMAKE_SOURCE_DIR}/packaging/marovel.nsi
  # The icon is drawn before Marovel.exe is linked, so before the zip.
  DEPENDS ${MAROVEL_RELEASE_ZIP} ${CMAKE_SOURCE_DIR}/packaging/marovel.nsi
  COMMENT "Making ${_release_name}-setup.exe")
add_custom_target(marovel_release ALL DEPENDS ${MAROVEL_RELEASE_ZIP} ${MAROVEL_INSTALLER})

# Where the two packages are, for scripts/build.sh --packages to tell.
file(WRITE ${CMAKE_BINARY_DIR}/release-packages.txt "${MAROVEL_RELEASE_ZIP}\n${MAROVEL_INSTALLER}\n")
