find_package(GTest REQUIRED)
include(GoogleTest)

# norvel_add_test(NAME SOURCES a.cpp ... LIBS lib ... [SANITIZE] [TSAN] [TIMEOUT s])
# A GoogleTest executable run through CTest, offscreen; each test process gets per-user
# folders of its own (tests/support/TestMain.cpp).
# SANITIZE builds a twin "NAME_asan" under AddressSanitizer and UBSan, TSAN a twin "NAME_tsan"
# under ThreadSanitizer; each twin links the same variant of our libraries, so the code under
# test is instrumented without being compiled again for every test.
function(norvel_add_test name)
  cmake_parse_arguments(T "SANITIZE;TSAN" "" "SOURCES;LIBS;TIMEOUT" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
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
      set(prefix "")
      norvel_variant_libs(libs "" ${T_LIBS})
    else()
      set(target ${name}_${v})
      # A sanitized twin keeps its suite names apart in CTest.
      set(prefix "${v}:")
      norvel_variant_libs(libs ${v} ${T_LIBS})
    endif()
    add_executable(${target} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE GTest::gtest Threads::Threads ${libs})
    target_compile_options(${target} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/support/QtPrinters.h)
    target_compile_definitions(${target} PRIVATE
      TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PROGRAM_DIR="${PROGRAM_DIR}"
      TEST_HOME_ROOT="${CMAKE_BINARY_DIR}/test-home/${target}")
    if(v STREQUAL asan)
      target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/LeakSuppressions.cpp)
      target_compile_options(${target} PRIVATE ${NORVEL_ASAN_FLAGS} -g1)
      target_link_options(${target} PRIVATE ${NORVEL_ASAN_FLAGS})
      target_compile_definitions(${target} PRIVATE NORVEL_SANITIZED=1)
    elseif(v STREQUAL tsan)
      target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/ThreadSuppressions.cpp)
      target_compile_options(${target} PRIVATE ${NORVEL_TSAN_FLAGS} -g1)
      target_link_options(${target} PRIVATE ${NORVEL_TSAN_FLAGS})
      target_compile_definitions(${target} PRIVATE NORVEL_SANITIZED=1 NORVEL_TSAN=1)
    endif()
    gtest_discover_tests(${target}
      TEST_PREFIX "${prefix}"
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endforeach()
endfunction()
