# Every library of ours is built once per variant: plain, AddressSanitizer+UBSan ("_asan") and
# ThreadSanitizer ("_tsan"). Sanitized tests link the variant instead of compiling production
# sources again. The variants are built only when a test links them.
set(NORVEL_VARIANTS asan tsan)
set(NORVEL_ASAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
set(NORVEL_TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
# Sanitized code is compiled at -O1, the level the sanitizers are made for: every finding stays,
# for about half the compile time of -O3. Debug information keeps their reports readable.
set(NORVEL_SANITIZED_COMPILE_FLAGS -O1 -g1)

# norvel_variant_compile_options(TARGET VARIANT): the compile flags of a sanitized variant.
function(norvel_variant_compile_options target variant)
  if(variant)
    string(TOUPPER ${variant} V)
    target_compile_options(${target} PRIVATE ${NORVEL_${V}_FLAGS} ${NORVEL_SANITIZED_COMPILE_FLAGS})
  endif()
endfunction()

# A library's sources are compiled in batches, one file including several: most of a file's
# compile time goes into the Qt headers, which a batch reads once.
set(NORVEL_UNITY_BATCH 24)

# norvel_variant_libs(OUT VARIANT lib ...): the list with each library of ours replaced by its
# variant; outside libraries (Qt, pkg-config targets) stay as they are.
function(norvel_variant_libs out variant)
  get_property(ours GLOBAL PROPERTY NORVEL_LIBRARIES)
  set(result)
  foreach(lib ${ARGN})
    if(variant AND lib IN_LIST ours)
      list(APPEND result ${lib}_${variant})
    else()
      list(APPEND result ${lib})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# norvel_add_library(NAME [SOURCES ...] [LIBS ...] [DEFINITIONS ...]): a static library of the
# given sources, or of every source below the current folder. A folder that has no sources yet
# gives an interface library, so the build still configures.
function(norvel_add_library name)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
  if(L_SOURCES)
    set(sources ${L_SOURCES})
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp *.c *.h)
  endif()
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.(cpp|c)$")
  set_property(GLOBAL APPEND PROPERTY NORVEL_LIBRARIES ${name})
  if(NOT compiled)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_LIBS})
    foreach(v ${NORVEL_VARIANTS})
      norvel_variant_libs(vlibs ${v} ${L_LIBS})
      add_library(${name}_${v} INTERFACE)
      target_include_directories(${name}_${v} INTERFACE ${CMAKE_SOURCE_DIR})
      target_link_libraries(${name}_${v} INTERFACE ${vlibs})
    endforeach()
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  target_compile_definitions(${name} PRIVATE ${L_DEFINITIONS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${NORVEL_UNITY_BATCH})
  set(mocs ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp)
  set_source_files_properties(${mocs} PROPERTIES GENERATED ON SKIP_UNITY_BUILD_INCLUSION ON)
  foreach(v ${NORVEL_VARIANTS})
    norvel_variant_libs(vlibs ${v} ${L_LIBS})
    add_library(${name}_${v} STATIC EXCLUDE_FROM_ALL ${sources})
    target_include_directories(${name}_${v} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name}_${v} PUBLIC ${vlibs})
    target_compile_definitions(${name}_${v} PRIVATE ${L_DEFINITIONS})
    norvel_variant_compile_options(${name}_${v} ${v})
    # A variant compiles the plain library's moc output rather than running moc again: moc
    # reads only the headers and their macros, which every variant shares.
    set_target_properties(${name}_${v} PROPERTIES AUTOMOC OFF
      UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${NORVEL_UNITY_BATCH})
    target_sources(${name}_${v} PRIVATE ${mocs})
    add_dependencies(${name}_${v} ${name}_autogen)
  endforeach()
endfunction()
