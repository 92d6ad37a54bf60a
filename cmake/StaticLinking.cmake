# Programs whose start-up a user waits for link their libraries statically.
#
# A program that runs for a few milliseconds spends most of them in the
# dynamic loader: ICU brings thousands of symbol lookups (and pulls in the
# shared C++ library), although a run mostly needs no Unicode table at all.
# Linked statically it costs nothing until it is used. (libcrypto, whose
# tables would need thousands of relocations even linked statically, is
# opened on first use instead: see kost_common's sha256.) On macOS these
# libraries are the system's, kept in its shared cache, and the sanitizer
# builds want the shared runtimes, so there everything stays shared.
#
# project_icu_uc stands for ICU's common library: shared in every target,
# static in programs marked with project_link_statically(target).
include_guard(GLOBAL)

find_package(ICU 72 REQUIRED COMPONENTS uc)

# Debian's static ICU is built against libstdc++: a program built against
# libc++ (the LIBCXX option, or -stdlib=libc++ among the flags) cannot link
# it, and takes ICU's shared library, which brings its own C++ runtime.
include(CheckCXXSourceCompiles)
if(LIBCXX)
  set(CMAKE_REQUIRED_FLAGS -stdlib=libc++)
endif()
check_cxx_source_compiles([[
  #include <version>
  #ifndef _LIBCPP_VERSION
  #error libstdc++
  #endif
  int main() {}
]] PROJECT_USES_LIBCXX)
unset(CMAKE_REQUIRED_FLAGS)

set(PROJECT_STATIC_LINKING_AVAILABLE OFF)
if(NOT APPLE AND NOT SANITIZE AND NOT PROJECT_USES_LIBCXX)
  get_filename_component(_icu_dir "${ICU_UC_LIBRARY}" DIRECTORY)
  find_library(PROJECT_ICU_UC_STATIC NAMES libicuuc.a HINTS ${_icu_dir} NO_DEFAULT_PATH)
  find_library(PROJECT_ICU_DATA_STATIC NAMES libicudata.a HINTS ${_icu_dir} NO_DEFAULT_PATH)
  if(PROJECT_ICU_UC_STATIC AND PROJECT_ICU_DATA_STATIC)
    set(PROJECT_STATIC_LINKING_AVAILABLE ON)
  else()
    message(STATUS "Static ICU not found: every program links it shared")
  endif()
endif()

# The choice is made per program: in the link of a target,
# $<TARGET_PROPERTY:PROJECT_STATIC_LINKING> is the property of the program
# being linked.
add_library(project_icu_uc INTERFACE)
if(PROJECT_STATIC_LINKING_AVAILABLE)
  set(_static "$<BOOL:$<TARGET_PROPERTY:PROJECT_STATIC_LINKING>>")
  set(_shared "$<NOT:${_static}>")
  target_link_libraries(project_icu_uc INTERFACE
    "$<${_shared}:ICU::uc>"
    "$<${_static}:${PROJECT_ICU_UC_STATIC}>" "$<${_static}:${PROJECT_ICU_DATA_STATIC}>" "$<${_static}:${CMAKE_DL_LIBS}>")
  target_include_directories(project_icu_uc INTERFACE ${ICU_INCLUDE_DIRS})
else()
  target_link_libraries(project_icu_uc INTERFACE ICU::uc)
endif()

# Where the toolchain can, the whole program is linked statically as a
# position-independent executable: no dynamic loader runs at start-up at all.
# Such a program opens libcrypto (and with it the C library's shared copy)
# only on first use, which needs the C library it was built with at run time,
# as every program of this build tree has. Elsewhere ICU and the C++ runtime
# alone go in statically.
if(PROJECT_STATIC_LINKING_AVAILABLE)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  set(CMAKE_REQUIRED_LIBRARIES ${CMAKE_DL_LIBS})
  check_cxx_source_compiles([[
    #include <dlfcn.h>
    #include <iostream>
    int main() { std::cout << (dlopen("libm.so.6", RTLD_NOW) != nullptr); }
  ]] PROJECT_STATIC_PIE_LINKS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  unset(CMAKE_REQUIRED_LIBRARIES)
endif()

# Such a program relocates itself at start-up, and every page it touches then
# is a page fault: sections nothing refers to are dropped, and the relative
# relocations are packed (a few kilobytes to read instead of 150).
set(PROJECT_STATIC_LINK_TRIMMING)
if(PROJECT_STATIC_PIE_LINKS)
  include(CheckLinkerFlag)
  foreach(_flag -Wl,--gc-sections -Wl,-z,pack-relative-relocs)
    string(MAKE_C_IDENTIFIER "PROJECT_LINKER_HAS${_flag}" _var)
    check_linker_flag(CXX ${_flag} ${_var})
    if(${_var})
      list(APPEND PROJECT_STATIC_LINK_TRIMMING ${_flag})
    endif()
  endforeach()
endif()

# Marks a program: ICU and the C++ runtime go into it, and the C library too
# where the toolchain links static position-independent executables.
function(project_link_statically target)
  if(PROJECT_STATIC_LINKING_AVAILABLE)
    set_property(TARGET ${target} PROPERTY PROJECT_STATIC_LINKING ON)
    if(PROJECT_STATIC_PIE_LINKS)
      target_link_options(${target} PRIVATE -static-pie ${PROJECT_STATIC_LINK_TRIMMING})
    else()
      target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
  endif()
endfunction()
