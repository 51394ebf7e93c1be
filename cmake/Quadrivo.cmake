# quadrivo_library(NAME FOLDER [DEPS targets...] [EXCLUDE files...])
# One static library from every .cpp below FOLDER (recursively), so new sources need no edit here.
function(quadrivo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# quadrivo_test(NAME DIR [DEPS targets...] [GUI])
# One GoogleTest program from every .cpp in tests/DIR; each test case becomes a ctest test.
function(quadrivo_test name dir)
  cmake_parse_arguments(ARG "GUI" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE quadrivo_test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
  set(labels nongui)
  if(ARG_GUI)
    set(labels gui)
  endif()
  # One variable only: the discovery splits a list value into separate properties, so that a second
  # variable never reached the tests. Paths reach them as compile definitions (tests/CMakeLists.txt).
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${labels}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
