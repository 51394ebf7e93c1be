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

# quadrivo_pch(DONO target [PASTAS folders...] CABECALHOS headers...)
# Precompiled headers (QUADRIVO_PCH, the clang test build): the libraries and programs of FOLDERS (and
# of their subfolders) parse HEADERS once, in DONO, instead of once per source. clang reads a PCH only
# with the flags it was made with, so a target whose compile options differ from DONO's (another
# optimisation, other sanitizers or coverage) keeps its own parse. The headers are ones that nearly
# every source includes anyway, so that a source which forgets one seldom builds here and fails in a
# build without PCH (scripts/start).
function(quadrivo_pch)
  cmake_parse_arguments(ARG "" "DONO" "PASTAS;CABECALHOS" ${ARGN})
  if(NOT QUADRIVO_PCH OR NOT TARGET ${ARG_DONO})
    return()
  endif()
  target_precompile_headers(${ARG_DONO} PRIVATE ${ARG_CABECALHOS})
  get_target_property(opcoes_dono ${ARG_DONO} COMPILE_OPTIONS)
  # Only the folders this configuration adds (fuzz/ and bench/ are optional).
  get_property(adicionadas DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  set(pastas)
  foreach(pasta ${ARG_PASTAS})
    if("${CMAKE_SOURCE_DIR}/${pasta}" IN_LIST adicionadas)
      list(APPEND pastas "${CMAKE_SOURCE_DIR}/${pasta}")
    endif()
  endforeach()
  while(pastas)
    list(POP_FRONT pastas pasta)
    get_property(subpastas DIRECTORY ${pasta} PROPERTY SUBDIRECTORIES)
    list(APPEND pastas ${subpastas})
    get_property(alvos DIRECTORY ${pasta} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(alvo ${alvos})
      get_target_property(tipo ${alvo} TYPE)
      get_target_property(opcoes ${alvo} COMPILE_OPTIONS)
      if(tipo MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" AND NOT alvo STREQUAL ARG_DONO AND "${opcoes}" STREQUAL "${opcoes_dono}")
        target_precompile_headers(${alvo} REUSE_FROM ${ARG_DONO})
      endif()
    endforeach()
  endwhile()
endfunction()
