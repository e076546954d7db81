# Cross-compiling for 64-bit Windows with Debian's mingw-w64 packages. The -posix compilers
# use the POSIX thread model, which gives std::mutex and std::thread (GoogleTest needs
# them). Programs are linked statically, so each .exe is one file without DLLs. Tests run
# under wine through scripts/wine-run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELUNOR_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELUNOR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELUNOR_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VELUNOR_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELUNOR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

get_filename_component(VELUNOR_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELUNOR_SOURCE_ROOT}/scripts/wine-run)
