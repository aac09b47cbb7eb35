# One static library per source folder: every .cpp/.h in the folder (not its
# sub-folders), main.cpp excluded (it belongs to the folder's executable).
function(suite_library target dir)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h
       ${CMAKE_SOURCE_DIR}/${dir}/*.inc ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  set(has_cpp FALSE)
  foreach(s IN LISTS srcs)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${A_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${A_DEPS})
  endif()
endfunction()

# One test executable per library: every .cpp in tests/<dir>, with the
# common test main. Tests run offscreen with their own temp folders.
function(suite_test target dir)
  cmake_parse_arguments(A "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/tests/${dir}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs} ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock Qt6::Test Qt6::Widgets)
  target_compile_definitions(${target} PRIVATE SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(labels ${A_LABELS})
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${labels}" TIMEOUT 300)
endfunction()

# A libFuzzer target; without clang the same source replays its corpus only.
function(suite_fuzzer target src)
  cmake_parse_arguments(A "" "CORPUS" "DEPS" ${ARGN})
  if(SUITE_FUZZERS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${target} ${src})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address)
    target_link_libraries(${target} PRIVATE ${A_DEPS})
  endif()
  # Replay of the committed corpus with the normal build.
  add_executable(${target}_replay ${src} ${CMAKE_SOURCE_DIR}/tests/support/FuzzReplayMain.cpp)
  target_link_libraries(${target}_replay PRIVATE ${A_DEPS})
  target_include_directories(${target}_replay PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${target}_corpus COMMAND ${target}_replay ${A_CORPUS})
  set_tests_properties(${target}_corpus PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

function(suite_benchmark target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(SUITE_BENCHMARKS)
    add_executable(${target} ${A_SOURCES})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${A_DEPS} benchmark::benchmark)
  endif()
endfunction()
