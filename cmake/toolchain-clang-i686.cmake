# 32-bit product build with clang and lld, over MinGW-w64's headers and libraries and GCC's C++
# library (win32 thread model, as toolchain-mingw-i686.cmake): the same libraries as the GCC
# build, with link-time optimisation, which GCC 12 cannot do for i686 on this code (an internal
# compiler error in std::function's manager). tools/build.sh builds the product with this file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(triple i686-w64-mingw32)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_RC_COMPILER ${triple}-windres)
# The sysroot keeps the host's /usr/include out of clang's search; GCC's C++ headers (those of the
# libstdc++ linked) come first, as GCC searches them.
set(CMAKE_SYSROOT /usr/${triple})
# GCC's own folder (libstdc++, libgcc and their headers), as MinGW-w64's win32-model GCC names it.
execute_process(COMMAND ${triple}-gcc-win32 -print-libgcc-file-name
                OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(gcc_dir "${libgcc}" DIRECTORY)
set(CMAKE_CXX_FLAGS_INIT
    "-isystem ${gcc_dir}/include/c++ -isystem ${gcc_dir}/include/c++/${triple} -isystem ${gcc_dir}/include/c++/backward")
# lld reserves 1 MB of stack where GNU ld reserves 2 MB: the product keeps the 2 MB it has always had.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${gcc_dir} -Wl,--stack,2097152")
# Archives of LLVM bitcode need LLVM's archiver for their symbol index.
set(CMAKE_AR /usr/bin/llvm-ar-14 CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/llvm-ranlib-14 CACHE FILEPATH "")
# dlltool makes the delay-loaded GDI+ import library (cmake/SorvellaModules.cmake).
set(CMAKE_DLLTOOL ${triple}-dlltool CACHE FILEPATH "")
set(CMAKE_NM ${triple}-nm CACHE FILEPATH "")
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
