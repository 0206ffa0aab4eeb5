# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, so
# std::thread and std::mutex work). ORVI_MINGW_PREFIX names the folder the Windows builds of
# the dependencies were installed into (scripts/build-windows-deps.sh); CMake and
# pkg-config look there and in the toolchain's own folder, never in the host's /usr.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)
set(CMAKE_AR ${MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT ORVI_MINGW_PREFIX AND DEFINED ENV{ORVI_MINGW_PREFIX})
  set(ORVI_MINGW_PREFIX $ENV{ORVI_MINGW_PREFIX})
endif()
set(ORVI_MINGW_PREFIX "${ORVI_MINGW_PREFIX}" CACHE PATH "Windows builds of the engine's dependencies")
# try_compile projects see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVI_MINGW_PREFIX)

# A production built against an installed engine names its prefix in CMAKE_PREFIX_PATH:
# that prefix is searched as a root too.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE} ${ORVI_MINGW_PREFIX} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the prefix's .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${ORVI_MINGW_PREFIX}/lib/pkgconfig:${ORVI_MINGW_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The C and C++ runtimes and winpthread go into each program, so that beside it only the
# dependencies' own DLLs are needed. -static touches only the libraries the compiler adds by
# name: CMake links the dependencies' import libraries by their full paths.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Programs built here run under Wine on the build machine.
find_program(WINE_PROGRAM NAMES wine)
if(WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_PROGRAM})
endif()
