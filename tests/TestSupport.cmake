# tg_add_test(NAME <name> SOURCES ... [LIBS ...]): a GoogleTest binary run by CTest.
function(tg_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(test_${T_NAME} ${T_SOURCES})
  target_compile_options(test_${T_NAME} PRIVATE ${TG_WARNINGS})
  target_link_libraries(test_${T_NAME} PRIVATE ambest_core zkhost GTest::gtest GTest::gtest_main GTest::gmock
                        ${CMAKE_DL_LIBS} ${T_LIBS})
  target_compile_definitions(test_${T_NAME} PRIVATE
    TG_SOURCE_DIR="${TG_RUNTIME_ROOT}${CMAKE_SOURCE_DIR}"
    TG_FIXTURES_DIR="${TG_RUNTIME_ROOT}${CMAKE_SOURCE_DIR}/tests/fixtures"
    TG_SAMPLES_DIR="${TG_RUNTIME_ROOT}${CMAKE_SOURCE_DIR}/samples"
    TG_PLUGIN_PATH="${TG_RUNTIME_ROOT}$<TARGET_FILE:diDURara>")
  add_dependencies(test_${T_NAME} diDURara)
  if(WIN32)
    # Under Wine a process takes a while to start: one CTest test per binary.
    add_test(NAME test_${T_NAME} COMMAND test_${T_NAME})
  else()
    gtest_discover_tests(test_${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
