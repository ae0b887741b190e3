find_package(GTest REQUIRED)
# zlib writes the big 16-bit pictures some tests make.
find_package(ZLIB REQUIRED)

# norvel_precompiled_owner(NAME VARIANT HEADER SOURCES ... LIBS ...): the target that compiles
# HEADER once for the variant ("" for plain); every target of that variant and kind reuses it,
# so it must be compiled with their flags. The compiler refuses a header built with a macro its
# user lacks, so the owner takes Qt's include folders without the per-module macros
# (QT_WIDGETS_LIB, ...) that differ between our targets. The header is named relative to the
# source tree, so a compiler cache sees the same text from any clone.
function(norvel_precompiled_owner name variant header)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  if(variant)
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${P_SOURCES})
  else()
    add_library(${name} OBJECT ${P_SOURCES})
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  foreach(qt Core Gui Widgets)
    target_include_directories(${name} SYSTEM PRIVATE
      $<TARGET_PROPERTY:Qt6::${qt},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_compile_definitions(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
  target_link_libraries(${name} PUBLIC ${P_LIBS})
  norvel_variant_compile_options(${name} "${variant}")
  target_precompile_headers(${name} PRIVATE "<${header}>")
endfunction()

# norvel_test_definitions(TARGET VARIANT): what every test of the variant is compiled and linked
# with, handed on to the tests that link TARGET (their precompiled header's owner).
# A test's own code is compiled without optimisation in every variant: the code under test keeps
# its variant's level, and the tests' expanded assertions would cost more to optimise than they
# ever run.
function(norvel_test_definitions target variant)
  # The definitions some outside libraries bring (libmediainfo, SDL2, jxrlib), given to every
  # test alike: the compiler refuses a precompiled header whose user differs in one of them.
  target_compile_definitions(${target} PUBLIC UNICODE _REENTRANT __ANSI__ DISABLE_PERF_MEASUREMENT)
  if(variant STREQUAL plain)
    target_compile_options(${target} PUBLIC -O0)
    return()
  endif()
  string(TOUPPER ${variant} V)
  target_compile_options(${target} PUBLIC ${NORVEL_${V}_FLAGS} -O0 -g1)
  target_link_options(${target} PUBLIC ${NORVEL_${V}_FLAGS})
  target_compile_definitions(${target} PUBLIC NORVEL_SANITIZED=1)
  if(variant STREQUAL tsan)
    target_compile_definitions(${target} PUBLIC NORVEL_TSAN=1)
  endif()
endfunction()

# Every test program's entry point and its precompiled header, compiled once per variant with
# the tests' own flags; a sanitized variant brings its sanitizer's settings along.
set(NORVEL_TEST_SUPPORT ${CMAKE_SOURCE_DIR}/tests/support)
foreach(v plain ${NORVEL_VARIANTS})
  set(sources ${NORVEL_TEST_SUPPORT}/TestMain.cpp ${NORVEL_TEST_SUPPORT}/TestPaths.cpp)
  set(variant ${v})
  if(v STREQUAL asan)
    list(APPEND sources ${NORVEL_TEST_SUPPORT}/LeakSuppressions.cpp)
  elseif(v STREQUAL tsan)
    list(APPEND sources ${NORVEL_TEST_SUPPORT}/ThreadSuppressions.cpp)
  else()
    set(variant "")
  endif()
  norvel_precompiled_owner(norvel_test_main_${v} "${variant}" tests/support/Precompiled.h
    SOURCES ${sources}
    LIBS GTest::gtest Threads::Threads $<LINK_ONLY:Qt6::Core>)
  norvel_test_definitions(norvel_test_main_${v} ${v})
endforeach()

# norvel_add_test(NAME SOURCES a.cpp ... LIBS lib ... [SANITIZE] [TSAN])
# A GoogleTest executable that CTest runs whole, offscreen, as one entry named after it: one
# process for all its tests, as loading the Qt and FFmpeg libraries costs a test process more
# than most tests take. Each test still gets per-user folders of its own
# (tests/support/TestMain.cpp); a failure's output names the tests that failed.
# SANITIZE builds a twin "NAME_asan" under AddressSanitizer and UBSan, TSAN a twin "NAME_tsan"
# under ThreadSanitizer; each twin links the same variant of our libraries, so the code under
# test is instrumented without being compiled again for every test.
function(norvel_add_test name)
  cmake_parse_arguments(T "SANITIZE;TSAN" "" "SOURCES;LIBS" ${ARGN})
  set(variants plain)
  if(T_SANITIZE)
    list(APPEND variants asan)
  endif()
  if(T_TSAN)
    list(APPEND variants tsan)
  endif()
  foreach(v ${variants})
    if(v STREQUAL plain)
      set(target ${name})
      norvel_variant_libs(libs "" ${T_LIBS})
    else()
      set(target ${name}_${v})
      norvel_variant_libs(libs ${v} ${T_LIBS})
    endif()
    add_executable(${target} ${T_SOURCES})
    # No test declares a Qt object class of its own. A program's sources compile as one unit:
    # most of a test file's compile time is the headers they share.
    set_target_properties(${target} PROPERTIES AUTOMOC OFF UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE norvel_test_main_${v} ${libs})
    target_precompile_headers(${target} REUSE_FROM norvel_test_main_${v})
    add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    # A guard against a hang, far above the slowest program on two busy cores.
    set_tests_properties(${target} PROPERTIES TIMEOUT 1800 ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endforeach()
endfunction()
