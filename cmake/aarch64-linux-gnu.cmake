# Cross-building for 64-bit ARM Linux on Debian with its aarch64-linux-gnu compilers, on an arm64
# Debian root as the sysroot (tools/arm64-root.sh makes one; PROJECT1_ARM64_ROOT names it). Qt's
# build tools (moc, uic, rcc) are this machine's own. What the build runs of its own programs (the
# icons, the tests' listing) and what ctest runs goes through tools/arm64-run.sh: under qemu-user
# here, as it is on an arm64 machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)

set(PROJECT1_ARM64_ROOT "$ENV{PROJECT1_ARM64_ROOT}" CACHE PATH "The arm64 root used as the sysroot")
if(NOT IS_DIRECTORY "${PROJECT1_ARM64_ROOT}/usr/lib/${triple}")
    message(FATAL_ERROR "PROJECT1_ARM64_ROOT [${PROJECT1_ARM64_ROOT}] is no arm64 root: run tools/arm64-root.sh")
endif()
# The compiler checks configure projects of their own, which read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PROJECT1_ARM64_ROOT)
set(CMAKE_SYSROOT ${PROJECT1_ARM64_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ENV{PKG_CONFIG_SYSROOT_DIR} ${PROJECT1_ARM64_ROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    "${PROJECT1_ARM64_ROOT}/usr/lib/${triple}/pkgconfig:${PROJECT1_ARM64_ROOT}/usr/share/pkgconfig")
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/arm64-run.sh ${PROJECT1_ARM64_ROOT})
# The layering check runs in the arm64 machine too, where only the system's Python is.
set(Python3_EXECUTABLE /usr/bin/python3)
