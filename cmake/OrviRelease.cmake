# orvi_release(NAME name PROGRAM target [CAPTURE target] [TITLE title]
#              [DATA_ROOT folder] [DATA entry...] [KEYS line...])
#
# Declares how a production is released; `orvi-package DIR` (installed beside this file,
# in the engine's bin/) builds DIR for release and packs what this names:
#   PROGRAM    the program's target: the archive starts it through a launcher of its name;
#   CAPTURE    the capture program's target, for `orvi-package DIR --video`;
#   TITLE      the name the organisers' README gives (default NAME);
#   DATA_ROOT  the data folder (default data/ of the calling folder);
#   DATA       the files and folders of DATA_ROOT that ship (default: all of it); the
#              engine's own data fills in what they lack;
#   KEYS       lines for the README's keys section (a ';' would split a line in two, as
#              CMake's lists do: give each line as an argument of its own).
# It also adds the target NAME-release, which runs orvi-package on this source folder,
# for those who prefer `cmake --build build --target NAME-release`.
function(orvi_release)
  cmake_parse_arguments(ARG "" "NAME;PROGRAM;CAPTURE;TITLE;DATA_ROOT" "DATA;KEYS" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_PROGRAM)
    message(FATAL_ERROR "orvi_release: NAME and PROGRAM are required")
  endif()
  if(NOT ARG_NAME MATCHES "^[A-Za-z][A-Za-z0-9_-]*$")
    message(FATAL_ERROR "orvi_release: NAME must be a letter followed by letters, digits, '_' or '-'")
  endif()
  if(NOT ARG_TITLE)
    set(ARG_TITLE "${ARG_NAME}")
  endif()
  if(NOT ARG_DATA_ROOT)
    set(ARG_DATA_ROOT "${CMAKE_CURRENT_SOURCE_DIR}/data")
  endif()
  get_filename_component(ARG_DATA_ROOT "${ARG_DATA_ROOT}" ABSOLUTE)
  if(NOT ARG_DATA)
    set(ARG_DATA ".")
  endif()
  set(manifest "name=${ARG_NAME}\ntitle=${ARG_TITLE}\nprogram=$<TARGET_FILE:${ARG_PROGRAM}>\n")
  if(ARG_CAPTURE)
    string(APPEND manifest "capture=$<TARGET_FILE:${ARG_CAPTURE}>\n")
  endif()
  string(APPEND manifest "data_root=${ARG_DATA_ROOT}\n")
  foreach(entry IN LISTS ARG_DATA)
    if(entry MATCHES "(^|/)\\.\\.(/|$)" OR IS_ABSOLUTE "${entry}")
      message(FATAL_ERROR "orvi_release: DATA entry '${entry}' must stay inside DATA_ROOT")
    endif()
    string(APPEND manifest "data=${entry}\n")
  endforeach()
  foreach(line IN LISTS ARG_KEYS)
    string(APPEND manifest "key=${line}\n")
  endforeach()
  # One manifest per build tree: the packer reads it after building.
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/orvi-release/${ARG_NAME}.txt" CONTENT "${manifest}")
  find_program(ORVI_PACKAGE_PROGRAM orvi-package
    HINTS "${OrviEngine_PREFIX}/bin" "${PROJECT_SOURCE_DIR}/scripts")
  if(ORVI_PACKAGE_PROGRAM)
    add_custom_target(${ARG_NAME}-release
      COMMAND "${ORVI_PACKAGE_PROGRAM}" "${CMAKE_CURRENT_SOURCE_DIR}"
      USES_TERMINAL VERBATIM)
  endif()
endfunction()
