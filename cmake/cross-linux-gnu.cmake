# Shared by the cross toolchain files: Debian's cross compiler for the triple,
# the target's libraries under /usr/TRIPLE, and qemu-user to run what is built
# (so ctest and the test discovery run the target's binaries too).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${zanto_triple}-gcc)
set(CMAKE_CXX_COMPILER ${zanto_triple}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${zanto_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${zanto_qemu_cpu} -L /usr/${zanto_triple})
