# The settings of the 32-bit Windows build (cmake/i686-w64-mingw32.cmake),
# included by the top-level CMakeLists.txt in place of the packages the Linux
# build finds.
#
# Debian ships Boost, SQLite and GoogleTest for Linux only. Boost's headers
# are the same for every target, and the parts the importer uses are
# header-only but for Boost.Filesystem, which the importer's platform services
# replace on Windows (platform/PlatformWindows.cpp: std::filesystem); a call to
# a compiled Boost function fails the link. GoogleTest is built from the
# sources Debian ships. The document store and tgimport need SQLite and stay
# Linux-only.
if(TG_SANITIZE OR TG_FUZZ)
  message(FATAL_ERROR "TG_SANITIZE and TG_FUZZ are for the Linux build")
endif()
set(TG_BUILD_BENCHMARKS OFF)

# The importer's reading thread: MinGW's POSIX thread model (winpthreads).
find_package(Threads REQUIRED)

# Boost's headers alone, through a folder that holds nothing but them, so that
# the host's own headers in /usr/include stay out of the cross build.
set(_boost_headers ${CMAKE_BINARY_DIR}/boost-headers)
if(NOT EXISTS ${_boost_headers}/boost/version.hpp)
  if(NOT EXISTS /usr/include/boost/version.hpp)
    message(FATAL_ERROR "Boost's headers are missing: apt-get install libboost-dev")
  endif()
  file(MAKE_DIRECTORY ${_boost_headers})
  file(CREATE_LINK /usr/include/boost ${_boost_headers}/boost SYMBOLIC)
endif()
foreach(_component boost date_time filesystem)
  add_library(Boost::${_component} INTERFACE IMPORTED)
  target_include_directories(Boost::${_component} SYSTEM INTERFACE ${_boost_headers})
endforeach()
# Boost's Windows headers pull in <windows.h>; keep its min and max macros out.
target_compile_definitions(Boost::boost INTERFACE NOMINMAX WIN32_LEAN_AND_MEAN)

# Every program and DLL in one folder, with the compiler's runtime DLLs, so
# that the programs find the DLLs there, under Wine or on Windows.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
foreach(_dll libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_dll} OUTPUT_VARIABLE _path
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${_path}" OR NOT EXISTS "${_path}")
    message(FATAL_ERROR "the compiler's runtime ${_dll} is missing")
  endif()
  file(COPY ${_path} DESTINATION ${CMAKE_BINARY_DIR}/bin)
endforeach()

# The programs run under Wine, which sees the root folder as drive Z:.
set(TG_RUNTIME_ROOT "Z:")

if(TG_BUILD_TESTS)
  set(_gtest_sources /usr/src/googletest)
  if(NOT EXISTS ${_gtest_sources}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's sources are missing: apt-get install googletest")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${_gtest_sources} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
