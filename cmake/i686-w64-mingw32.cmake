# Cross-compiling for 32-bit Windows with Debian's MinGW-w64 (GCC 12, the
# POSIX thread model: GoogleTest needs std::mutex). Use with:
#   cmake -S . -B out-win32 --toolchain cmake/i686-w64-mingw32.cmake
# scripts/test-windows.sh builds with it and runs the tests under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(TG_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TG_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TG_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TG_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TG_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One copy of the C++ runtime and of the unwinder for the programs and every
# DLL, so that an exception thrown in one module is caught in another.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-shared-libgcc")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-shared-libgcc")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-shared-libgcc")

# The programs are run under 32-bit Wine; the runtime DLLs of the compiler are
# found through WINEPATH (scripts/test-windows.sh sets it).
find_program(TG_WINE wine)
if(TG_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TG_WINE})
endif()
