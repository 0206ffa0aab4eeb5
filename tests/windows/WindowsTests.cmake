# The unit and GL test programs of a Windows build, from the same sources as the Linux
# build's. Files ending in _win32.cpp test Windows's own side and are left out of the Linux
# build. The files below cannot be built for Windows; tests/windows/run_wine_tests.sh names
# each with its reason as it starts:
#   test_platform_dialog.cpp     drives the GTK dialog (the Win32 one has its own tests)
#   test_sync_editor_client.cpp  play the editor on BSD sockets (Windows's link is tested
#   test_sync_editor_session.cpp end to end with the stand-in editor)
#   test_spline.cpp              replaces the C library's fsync and reads /proc/self/fd
#   test_textures.cpp            writes its pictures with DevIL, a Linux-only tool library
set(LINUX_ONLY test_platform_dialog.cpp test_sync_editor_client.cpp test_sync_editor_session.cpp test_spline.cpp
  test_textures.cpp)
file(GLOB UNIT_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/unit/*.cpp)
file(GLOB GL_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gl/*.cpp)
foreach(name ${LINUX_ONLY})
  list(FILTER UNIT_SOURCES EXCLUDE REGEX "/${name}$")
  list(FILTER GL_SOURCES EXCLUDE REGEX "/${name}$")
endforeach()

foreach(kind unit gl)
  if(kind STREQUAL unit)
    set(sources ${UNIT_SOURCES})
  else()
    set(sources ${GL_SOURCES})
  endif()
  add_executable(${kind}_tests ${sources} ${CMAKE_CURRENT_SOURCE_DIR}/support/TestSupport.cpp)
  target_include_directories(${kind}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
  target_compile_options(${kind}_tests PRIVATE -Wall -Wextra -include ${CMAKE_CURRENT_SOURCE_DIR}/windows/PosixCompat.h)
  target_link_libraries(${kind}_tests PRIVATE orvi_production poemdisk_production GTest::gtest_main GTest::gmock)
  # Under Wine the repository is reached through the drive Z: that maps the host's root.
  target_compile_definitions(${kind}_tests PRIVATE TEST_SOURCE_DIR="Z:${PROJECT_SOURCE_DIR}")
  set_target_properties(${kind}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endforeach()
# GLU (the system's glu32) is the reference the engine's own matrices and mipmaps are
# compared with.
target_link_libraries(gl_tests PRIVATE glu32)

# The encoder orvi-capture.exe feeds in the Wine tests, in place of ffmpeg.exe.
add_executable(stand_in_encoder ${CMAKE_CURRENT_SOURCE_DIR}/windows/stand_in_encoder.cpp)
set_target_properties(stand_in_encoder PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
