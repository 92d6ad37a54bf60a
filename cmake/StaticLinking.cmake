# Programs whose start-up a user waits for link their libraries statically.
#
# A program that runs for a few milliseconds spends most of them in the
# dynamic loader: libcrypto and ICU bring thousands of symbol lookups each
# (and ICU pulls in the shared C++ library), although a run mostly needs no
# hash and no Unicode table at all. Linked statically they cost nothing until
# they are used. On macOS these libraries are the system's, kept in its
# shared cache, and the sanitizer builds want the shared runtimes, so there
# everything stays shared.
#
# project_icu_uc and project_crypto stand for ICU's common library and
# libcrypto: shared in every target, static in programs marked with
# project_link_statically(target).
include_guard(GLOBAL)

find_package(ICU 72 REQUIRED COMPONENTS uc)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)

set(PROJECT_STATIC_LINKING_AVAILABLE OFF)
if(NOT APPLE AND NOT SANITIZE)
  get_filename_component(_icu_dir "${ICU_UC_LIBRARY}" DIRECTORY)
  get_filename_component(_crypto_dir "${OPENSSL_CRYPTO_LIBRARY}" DIRECTORY)
  find_library(PROJECT_ICU_UC_STATIC NAMES libicuuc.a HINTS ${_icu_dir} NO_DEFAULT_PATH)
  find_library(PROJECT_ICU_DATA_STATIC NAMES libicudata.a HINTS ${_icu_dir} NO_DEFAULT_PATH)
  find_library(PROJECT_CRYPTO_STATIC NAMES libcrypto.a HINTS ${_crypto_dir} NO_DEFAULT_PATH)
  if(PROJECT_ICU_UC_STATIC AND PROJECT_ICU_DATA_STATIC AND PROJECT_CRYPTO_STATIC)
    set(PROJECT_STATIC_LINKING_AVAILABLE ON)
  else()
    message(STATUS "Static ICU or libcrypto not found: every program links them shared")
  endif()
endif()

# The choice is made per program: in the link of a target,
# $<TARGET_PROPERTY:PROJECT_STATIC_LINKING> is the property of the program
# being linked.
add_library(project_icu_uc INTERFACE)
add_library(project_crypto INTERFACE)
if(PROJECT_STATIC_LINKING_AVAILABLE)
  set(_static "$<BOOL:$<TARGET_PROPERTY:PROJECT_STATIC_LINKING>>")
  set(_shared "$<NOT:${_static}>")
  target_link_libraries(project_icu_uc INTERFACE
    "$<${_shared}:ICU::uc>"
    "$<${_static}:${PROJECT_ICU_UC_STATIC}>" "$<${_static}:${PROJECT_ICU_DATA_STATIC}>" "$<${_static}:${CMAKE_DL_LIBS}>")
  target_include_directories(project_icu_uc INTERFACE ${ICU_INCLUDE_DIRS})
  target_link_libraries(project_crypto INTERFACE
    "$<${_shared}:OpenSSL::Crypto>"
    "$<${_static}:${PROJECT_CRYPTO_STATIC}>" "$<${_static}:${CMAKE_DL_LIBS}>" "$<${_static}:Threads::Threads>")
  target_include_directories(project_crypto INTERFACE ${OPENSSL_INCLUDE_DIR})
else()
  target_link_libraries(project_icu_uc INTERFACE ICU::uc)
  target_link_libraries(project_crypto INTERFACE OpenSSL::Crypto)
endif()

# Marks a program: ICU, libcrypto and the C++ runtime go into it.
function(project_link_statically target)
  if(PROJECT_STATIC_LINKING_AVAILABLE)
    set_property(TARGET ${target} PROPERTY PROJECT_STATIC_LINKING ON)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
