# Targets reuse one precompiled header, so they all see the Qt modules it was built with.
set(LUMORA_PCH_QT Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql)

# Runs moc only for targets that have something to moc: a listed file, or the header beside a
# listed source, declaring Q_OBJECT, Q_GADGET or Q_NAMESPACE. Every other target would still
# compile an empty moc unit and scan its files at each build.
function(lumora_moc_only_where_needed name)
  foreach(source IN LISTS ARGN)
    get_filename_component(path ${source} ABSOLUTE)
    get_filename_component(stem ${path} NAME_WLE)
    get_filename_component(folder ${path} DIRECTORY)
    foreach(file IN ITEMS ${path} ${folder}/${stem}.h)
      if(EXISTS ${file})
        file(STRINGS ${file} declarations REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(declarations)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
endfunction()

# lumora_library(<name> SOURCES ... DEPS ...)
# A static library of one layer or subsystem, with the shared precompiled header.
function(lumora_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${LUMORA_PCH_QT})
  target_precompile_headers(${name} REUSE_FROM lumora_pch)
  lumora_moc_only_where_needed(${name} ${ARG_SOURCES})
endfunction()

# lumora_test(<name> SOURCES ... DEPS ...)
# A GoogleTest program registered with CTest, a test per suite (cmake/ListSuites.cmake: the cases
# are listed when the program is linked); GUI tests run offscreen. Defined under tests/, after the
# tests' precompiled header.
function(lumora_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} lumora_test_support GTest::gtest GTest::gmock ${LUMORA_PCH_QT})
  target_precompile_headers(${name} REUSE_FROM lumora_test_pch)
  lumora_moc_only_where_needed(${name} ${ARG_SOURCES})
  set(listed ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake)
  # A change of the listing script relinks the program, so that its tests are listed anew.
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/ListSuites.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    BYPRODUCTS ${listed}
    COMMAND ${CMAKE_COMMAND}
            -D EXECUTABLE=$<TARGET_FILE:${name}>
            -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}
            -D "ENVIRONMENT=QT_QPA_PLATFORM=offscreen TZ=Asia/Shanghai LANG=C.UTF-8"
            -D TIMEOUT=60
            -D OUTPUT=${listed}
            -P ${PROJECT_SOURCE_DIR}/cmake/ListSuites.cmake
    VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include}
    "if(EXISTS \"${listed}\")\n"
    "  include(\"${listed}\")\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# A Google Benchmark program; the test suite runs it as a smoke run (small data, every benchmark
# once, both engines), so that a benchmark that no longer builds or runs fails the suite.
function(lumora_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} lumora_bench_support benchmark::benchmark ${LUMORA_PCH_QT})
  target_precompile_headers(${name} REUSE_FROM lumora_pch)
  lumora_moc_only_where_needed(${name} ${ARG_SOURCES})
  if(LUMORA_BUILD_TESTS)
    add_test(NAME ${name}.smoke COMMAND ${name})
    set_tests_properties(${name}.smoke PROPERTIES
      ENVIRONMENT "LUMORA_BENCH_SMOKE=1;QT_QPA_PLATFORM=offscreen;TZ=Asia/Shanghai;LANG=C.UTF-8")
  endif()
endfunction()

# Adds every direct subfolder that holds a CMakeLists.txt, so a layer or service lands without
# editing its parent.
function(lumora_add_subfolders)
  file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir IN LISTS entries)
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
