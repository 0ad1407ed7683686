# 64-bit Windows: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake (make windows)
# Debian's mingw-w64 with posix threads (std::thread and std::mutex need them),
# linked statically so that the exe runs with no DLL beside it, and Wine to run
# what is built (ctest and the test discovery run the Windows binaries too).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(zanto_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${zanto_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${zanto_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${zanto_triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${zanto_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Without address-space randomisation: Wine 8 fails about one start in 4000
# ("failed to map the shared user data") where the kernel happened to put
# something at the fixed address Windows keeps for that page.
set(CMAKE_CROSSCOMPILING_EMULATOR setarch x86_64 -R /usr/lib/wine/wine64)
