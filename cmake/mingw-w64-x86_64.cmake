# Cross-compiling the suite for 64-bit Windows with Debian's mingw-w64
# compilers (packages g++-mingw-w64-x86-64-posix or -win32):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#   cmake --build build-windows
# The programs come out as static .exe files in build-windows/bin that need
# no DLL besides the ones every Windows has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VL_MINGW_PREFIX x86_64-w64-mingw32)
# The POSIX-threads flavour where both are installed; either builds the suite.
find_program(CMAKE_CXX_COMPILER NAMES ${VL_MINGW_PREFIX}-g++-posix ${VL_MINGW_PREFIX}-g++ ${VL_MINGW_PREFIX}-g++-win32 REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${VL_MINGW_PREFIX}-gcc-posix ${VL_MINGW_PREFIX}-gcc ${VL_MINGW_PREFIX}-gcc-win32)
find_program(CMAKE_RC_COMPILER NAMES ${VL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own runtime (libgcc, libstdc++, winpthread) goes into
# every executable, so that a program runs from any directory on its own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
