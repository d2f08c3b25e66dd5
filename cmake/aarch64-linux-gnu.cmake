# Cross-building for 64-bit ARM Linux on Debian with its aarch64-linux-gnu compilers, on an arm64
# Debian root as the sysroot (tools/arm64-root.sh makes one; PROJECT1_ARM64_ROOT names it). Qt's
# build tools (moc, uic, rcc) are this machine's own. What the build runs of its own programs (the
# icons, the tests' listing) and what ctest runs goes through tools/arm64-run.sh: under qemu-user
# here, as it is on an arm64 machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triple aarch64-linux-gnu)
# GCC 12, the compiler of the root's release (Debian 12) on every release of this machine: what a
# newer one builds needs a newer C++ library than the root's (Debian 13's default is GCC 14).
set(CMAKE_C_COMPILER ${triple}-gcc-12)
set(CMAKE_CXX_COMPILER ${triple}-g++-12)

set(PROJECT1_ARM64_ROOT "$ENV{PROJECT1_ARM64_ROOT}" CACHE PATH "The arm64 root used as the sysroot")
if(NOT IS_DIRECTORY "${PROJECT1_ARM64_ROOT}/usr/lib/${triple}")
    message(FATAL_ERROR "PROJECT1_ARM64_ROOT [${PROJECT1_ARM64_ROOT}] is no arm64 root: run tools/arm64-root.sh")
endif()
# The compiler checks configure projects of their own, which read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PROJECT1_ARM64_ROOT)
set(CMAKE_SYSROOT ${PROJECT1_ARM64_ROOT})
# The C and C++ libraries, headers and binaries alike, are the root's: the cross compiler would
# otherwise take its own first, those of this machine's release in /usr/${triple} (Debian 13's
# glibc 2.41 and GCC 14's C++ library), and tie the binaries to symbols that the root's lack. Only
# the compiler's own headers are its own.
set(c_headers /usr/lib/gcc-cross/${triple}/12/include ${PROJECT1_ARM64_ROOT}/usr/include/${triple}
    ${PROJECT1_ARM64_ROOT}/usr/include)
set(cxx_headers ${PROJECT1_ARM64_ROOT}/usr/include/c++/12
    ${PROJECT1_ARM64_ROOT}/usr/include/${triple}/c++/12 ${PROJECT1_ARM64_ROOT}/usr/include/c++/12/backward
    ${c_headers})
set(libraries ${PROJECT1_ARM64_ROOT}/usr/lib/gcc/${triple}/12 ${PROJECT1_ARM64_ROOT}/usr/lib/${triple}
    ${PROJECT1_ARM64_ROOT}/lib/${triple})
list(TRANSFORM c_headers PREPEND "-isystem ")
list(TRANSFORM cxx_headers PREPEND "-isystem ")
list(TRANSFORM libraries PREPEND -L)
list(JOIN c_headers " " c_headers)
list(JOIN cxx_headers " " cxx_headers)
list(JOIN libraries " " libraries)
set(CMAKE_C_FLAGS_INIT "-nostdinc ${c_headers}")
set(CMAKE_CXX_FLAGS_INIT "-nostdinc ${cxx_headers}")
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT ${libraries})
endforeach()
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
