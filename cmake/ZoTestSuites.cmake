# Read by CTest before a run: lists a test program's cases and adds one test per suite,
# named "<program>/<suite>", that runs the suite's cases in one process. Each start of a
# sanitizer-built program costs about a second of CPU (registering its globals, and the
# leak check at exit), so one process per case spent more on starting than on testing.
# The list is kept beside the program and made again only when the program changes.
#
# zo_suite_tests(<program> <working dir> <timeout per case> <cost per case> <list file>)
function(zo_suite_tests program workdir timeout cost list)
  get_filename_component(name "${program}" NAME)
  if(NOT EXISTS "${program}")
    add_test("${name}_NOT_BUILT" "${name}_NOT_BUILT")
    return()
  endif()
  if(NOT EXISTS "${list}" OR NOT "${list}" IS_NEWER_THAN "${program}"
     OR NOT "${list}" IS_NEWER_THAN "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    execute_process(COMMAND "${program}" --gtest_list_tests
                    WORKING_DIRECTORY "${workdir}" TIMEOUT 60
                    OUTPUT_VARIABLE out RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${program} --gtest_list_tests failed (${status}):\n${out}")
    endif()
    string(REPLACE ";" "\\;" out "${out}")
    string(REPLACE "\n" ";" lines "${out}")
    set(text "")
    set(suite "")
    set(cases 0)
    # one suite ends where the next begins (and at the end of the list)
    foreach(line IN LISTS lines ITEMS "end-of-list.")
      if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        if(NOT suite STREQUAL "" AND cases GREATER 0)
          # a hang is caught per suite: the limit of one case times its cases, at most
          # four times the limit of one case
          math(EXPR limit "${timeout} * ${cases}")
          math(EXPR most "${timeout} * 4")
          if(limit GREATER most)
            set(limit ${most})
          endif()
          math(EXPR weight "${cost} * ${cases}")
          string(APPEND text
                 "add_test([==[${name}/${suite}]==] [==[${program}]==] [==[--gtest_filter=${suite}.*]==])\n"
                 "set_tests_properties([==[${name}/${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${workdir}]==]"
                 " TIMEOUT ${limit} COST ${weight} SKIP_REGULAR_EXPRESSION [==[\\[  PASSED  \\] 0 tests]==])\n")
        endif()
        set(suite "${CMAKE_MATCH_1}")
        set(cases 0)
      elseif(line MATCHES "^  [^ ]")
        math(EXPR cases "${cases} + 1")
      endif()
    endforeach()
    file(WRITE "${list}" "${text}")
  endif()
  include("${list}")
endfunction()
