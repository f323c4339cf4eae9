# Read by ctest before it runs the tests: lists the tests of one GoogleTest
# program and adds them to ctest in groups, the tests of one suite together
# (at most GROUP_SIZE in one run), so a suite's shared fixture is made once
# per group and the program is started once per group rather than once per
# test. GROUP_SIZE 1 adds every test on its own.
#
# Expects NAME, EXE, WORK_DIR, LIST_FILE, GROUP_SIZE, TIMEOUT_EACH and GROUPS_OF
# (the file that set them).

if(NOT EXISTS "${EXE}")
  add_test("${NAME}_NOT_BUILT" "${NAME}_NOT_BUILT")
elseif(NOT EXISTS "${LIST_FILE}" OR NOT "${LIST_FILE}" IS_NEWER_THAN "${EXE}"
       OR NOT "${LIST_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}"
       OR NOT "${LIST_FILE}" IS_NEWER_THAN "${GROUPS_OF}")
  execute_process(COMMAND "${EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${WORK_DIR}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}):\n${listing}\n${errors}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    # A comment after the name holds the parameter of a parameterised test.
    string(REGEX REPLACE "  #.*$" "" line "${line}")
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set("tests_${suite}" "")
    elseif(suite AND line MATCHES "^  ([A-Za-z0-9_/]+)$")
      list(APPEND "tests_${suite}" "${suite}.${CMAKE_MATCH_1}")
    endif()
  endforeach()

  set(out "")
  foreach(suite IN LISTS suites)
    list(LENGTH "tests_${suite}" count)
    if(count EQUAL 0)
      continue()
    endif()
    math(EXPR groups "(${count} + ${GROUP_SIZE} - 1) / ${GROUP_SIZE}")
    math(EXPR size "(${count} + ${groups} - 1) / ${groups}")
    set(index 0)
    set(part 0)
    while(index LESS count)
      math(EXPR part "${part} + 1")
      list(SUBLIST "tests_${suite}" ${index} ${size} members)
      list(LENGTH members n)
      math(EXPR index "${index} + ${n}")
      if(GROUP_SIZE EQUAL 1)
        list(GET members 0 test_name)
        set(filter "${test_name}")
      elseif(groups EQUAL 1)
        set(test_name "${suite}")
        set(filter "${suite}.*")
      else()
        set(test_name "${suite}.part${part}")
        string(REPLACE ";" ":" filter "${members}")
      endif()
      math(EXPR timeout "${TIMEOUT_EACH} * ${n}")
      string(APPEND out
        "add_test([==[${test_name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${test_name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORK_DIR}]==] "
        "ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy]==] TIMEOUT ${timeout})\n")
    endwhile()
  endforeach()
  file(WRITE "${LIST_FILE}" "${out}")
endif()
if(EXISTS "${LIST_FILE}")
  include("${LIST_FILE}")
endif()
