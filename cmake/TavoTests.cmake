# tavo_add_tests(PREFIX DIR LIBS...): one GoogleTest executable per *_test.cpp in DIR, named
# PREFIX_<file>, so that each test file builds and runs on its own.
function(tavo_add_tests prefix dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  include(GoogleTest)
  foreach(src ${sources})
    get_filename_component(stem ${src} NAME_WE)
    set(name ${prefix}_${stem})
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${ARGN} test_support GTest::gtest GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
      TAVO_BUILD_DIR="${PROJECT_BINARY_DIR}"
      TAVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      TAVO_CMAKE_COMMAND="${CMAKE_COMMAND}")
    # A test that skips (GTEST_SKIP, when a tool it runs is missing) shows as skipped in CTest.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120
      SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endforeach()
endfunction()

# tavo_library(NAME DIR LIBS...): a static library from every .cpp in DIR (not recursive).
function(tavo_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()
