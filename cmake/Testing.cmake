find_package(GTest REQUIRED)
include(GoogleTest)

set(SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

# norvel_add_test(NAME SOURCES a.cpp ... LIBS lib ... [SANITIZE])
# A GoogleTest executable run through CTest, offscreen; each test process gets per-user
# folders of its own (tests/support/TestMain.cpp).
# SANITIZE builds it (and the SOURCES it lists) with AddressSanitizer and UBSan; link such a
# test against sources, not against the plain libraries, so the code under test is instrumented.
function(norvel_add_test name)
  cmake_parse_arguments(T "SANITIZE" "" "SOURCES;LIBS;TIMEOUT" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_link_libraries(${name} PRIVATE GTest::gtest Threads::Threads ${T_LIBS})
  target_compile_options(${name} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/support/QtPrinters.h)
  target_compile_definitions(${name} PRIVATE
    TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PROGRAM_DIR="${PROGRAM_DIR}"
    TEST_HOME_ROOT="${CMAKE_BINARY_DIR}/test-home/${name}")
  if(T_SANITIZE)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/LeakSuppressions.cpp)
    target_compile_options(${name} PRIVATE ${SANITIZE_FLAGS})
    target_link_options(${name} PRIVATE ${SANITIZE_FLAGS})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  # A sanitized twin of a test keeps its suite names apart in CTest.
  set(prefix "")
  if(T_SANITIZE)
    set(prefix "sanitized:")
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${prefix}"
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()
