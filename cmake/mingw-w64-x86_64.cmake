# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (package g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# (scripts/windows adds the Qt and libxlsxwriter it builds for Windows; see there).
# The posix thread model gives std::thread and std::mutex. Programs are linked statically (libgcc,
# libstdc++, winpthread), so each .exe runs alone on Windows and under Wine with no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEVO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEVO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEVO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEVO_MINGW_PREFIX}-windres)

# Libraries built for Windows elsewhere (scripts/windows: Qt and libxlsxwriter in /var/cache/zevo-pair)
# are searched like the toolchain's own: -DZEVO_WINDOWS_PREFIXES="qt-prefix;xlsxwriter-prefix".
set(CMAKE_FIND_ROOT_PATH /usr/${ZEVO_MINGW_PREFIX} ${ZEVO_WINDOWS_PREFIXES})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZEVO_WINDOWS_PREFIXES)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# A template instance (std::from_chars<unsigned long long>, say) is compiled into many objects, and the
# linker keeps one copy. GCC's interprocedural register allocation lets a caller keep values in
# registers that its own copy leaves alone, which the kept copy, compiled elsewhere (in Qt), may use:
# the drawing program crashed so. Without it every call assumes the ABI's rules alone.
set(CMAKE_C_FLAGS_INIT "-fno-ipa-ra")
set(CMAKE_CXX_FLAGS_INIT "-fno-ipa-ra")

# Windows 10 is the oldest system the programs are built for.
add_compile_definitions(_WIN32_WINNT=0x0A00)

# Tests and the sample comparison run under Wine when it is there.
find_program(ZEVO_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ZEVO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEVO_WINE})
endif()
set(ZEVO_TEST_EMULATOR_ENVIRONMENT "WINEDEBUG=-all")
