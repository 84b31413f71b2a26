# Read by CTest before a run: lists a test program's cases and adds one test per suite,
# named "<program>/<suite>", that runs the suite's cases in one process. Each start of a
# sanitizer-built program costs about a second of CPU (registering its globals, and the
# leak check at exit), so one process per case spent more on starting than on testing.
# The list is kept beside the program and made again only when the program changes (or
# the measured times below).
#
# A run starts the longest suites first, so that the last ones to end are short: the
# measured time of a suite (seconds, in ZoTestCosts.txt beside this file) is its cost; a
# suite not measured yet keeps <cost per case> times its cases. A suite measured longer
# than ZO_TEST_SHARD seconds (45) is split into shards of about that time, each a test of
# its own ("<program>/<suite>/<i>of<n>") that runs every n-th case of the suite
# (GoogleTest's GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX), so that one suite of long
# play-throughs no longer runs alone at the end while the other processors wait. Suites
# measured shorter than 3 s run together, a few in one process (one test named
# "<program>/<suite>+<suite>+...", up to about 12 s), to spare most of their starts.
#
# zo_suite_add(<text var> <test> <program> <filter> <working dir> <limit> <cost> [env]):
# appends to <text var> the commands that add one test
macro(zo_suite_add var test program filter workdir limit weight)
  string(APPEND ${var}
         "add_test([==[${test}]==] [==[${program}]==] [==[--gtest_filter=${filter}]==])\n"
         "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${workdir}]==]"
         " TIMEOUT ${limit} COST ${weight}")
  if(NOT "${ARGN}" STREQUAL "")
    string(APPEND ${var} " ENVIRONMENT [==[${ARGN}]==]")
  endif()
  string(APPEND ${var} " SKIP_REGULAR_EXPRESSION [==[\\[  PASSED  \\] 0 tests]==])\n")
endmacro()

# zo_suite_tests(<program> <working dir> <timeout per case> <cost per case> <list file>)
function(zo_suite_tests program workdir timeout cost list)
  get_filename_component(name "${program}" NAME)
  if(NOT EXISTS "${program}")
    add_test("${name}_NOT_BUILT" "${name}_NOT_BUILT")
    return()
  endif()
  set(costs_file "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ZoTestCosts.txt")
  set(shard_seconds 45)
  set(small_seconds 3)
  set(group_seconds 12)
  if(NOT EXISTS "${list}" OR NOT "${list}" IS_NEWER_THAN "${program}"
     OR NOT "${list}" IS_NEWER_THAN "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
     OR (EXISTS "${costs_file}" AND NOT "${list}" IS_NEWER_THAN "${costs_file}"))
    # the measured times of this program's suites: measured_<suite> = seconds
    if(EXISTS "${costs_file}")
      file(STRINGS "${costs_file}" cost_lines REGEX "^${name}/")
      foreach(line IN LISTS cost_lines)
        if(line MATCHES "^${name}/([^ ]+) +([0-9]+)$")
          set("measured_${CMAKE_MATCH_1}" ${CMAKE_MATCH_2})
        endif()
      endforeach()
    endif()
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
    set(group_suites "")
    set(group_filters "")
    set(group_weight 0)
    set(group_limit 0)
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
          set(shards 1)
          set(small FALSE)
          if(DEFINED "measured_${suite}")
            set(weight ${measured_${suite}})
            math(EXPR shards "(${weight} + ${shard_seconds} - 1) / ${shard_seconds}")
            if(shards GREATER cases)
              set(shards ${cases})
            endif()
            if(weight LESS small_seconds)
              set(small TRUE)
            endif()
          endif()
          if(small)
            list(APPEND group_suites "${suite}")
            list(APPEND group_filters "${suite}.*")
            math(EXPR group_weight "${group_weight} + ${weight}")
            math(EXPR group_limit "${group_limit} + ${limit}")
          elseif(shards LESS_EQUAL 1)
            zo_suite_add(text "${name}/${suite}" "${program}" "${suite}.*" "${workdir}" ${limit}
                         ${weight})
          else()
            # every shard holds at least one case
            math(EXPR weight "(${weight} + ${shards} - 1) / ${shards}")
            math(EXPR last "${shards} - 1")
            foreach(i RANGE ${last})
              math(EXPR n "${i} + 1")
              zo_suite_add(text "${name}/${suite}/${n}of${shards}" "${program}" "${suite}.*"
                           "${workdir}" ${limit} ${weight}
                           "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
            endforeach()
          endif()
        endif()
        # a group of short suites ends at its time and at the end of the list
        if(NOT group_suites STREQUAL ""
           AND (group_weight GREATER_EQUAL group_seconds OR line STREQUAL "end-of-list."))
          list(JOIN group_suites "+" test)
          list(JOIN group_filters ":" filter)
          zo_suite_add(text "${name}/${test}" "${program}" "${filter}" "${workdir}" ${group_limit}
                       ${group_weight})
          set(group_suites "")
          set(group_filters "")
          set(group_weight 0)
          set(group_limit 0)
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
