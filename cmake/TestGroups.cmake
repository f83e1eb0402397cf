# Run after a test program is built (cmake -P): lists its cases and writes
# the CTest file that runs them one process per group, a group being a test
# suite on one parameter ("Engines/Components.*/SQLite"). A process per case
# spent more on starting (Qt, the sanitizers' set-up and leak check, the
# scratch templates' checks) than most cases on their work; a group keeps a
# failure's name near its cause, and the cases of a group share nothing but
# the process (each makes its own database and files).
#
# In: PROGRAM, FOLDER (the ctest names' prefix), WORKING_DIRECTORY, TIMEOUT,
# LABELS (for every group; groups of PostgreSQL cases, named so, add
# "postgres"), OUTPUT.

cmake_minimum_required(VERSION 3.20)

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  OUTPUT_VARIABLE Listing
  RESULT_VARIABLE Result
  TIMEOUT 120)
if(NOT Result EQUAL 0)
  message(FATAL_ERROR "Listing the cases of ${PROGRAM} failed (${Result}):\n${Listing}")
endif()

string(REPLACE ";" "\\;" Listing "${Listing}")
string(REPLACE "\n" ";" Lines "${Listing}")
set(Groups)
set(Suite)
foreach(Line IN LISTS Lines)
  if(Line MATCHES "^([^ #]+)\\.")
    set(Suite "${CMAKE_MATCH_1}")
  elseif(Line MATCHES "^  ([^ #]+)")
    set(Case "${CMAKE_MATCH_1}")
    if(Case MATCHES "/([^/]+)$")
      set(Group "${Suite}|${CMAKE_MATCH_1}")
    else()
      set(Group "${Suite}|")
    endif()
    if(NOT Group IN_LIST Groups)
      list(APPEND Groups "${Group}")
    endif()
  endif()
endforeach()

set(Text "")
foreach(Group IN LISTS Groups)
  string(REPLACE "|" ";" Parts "${Group}")
  list(GET Parts 0 Suite)
  list(LENGTH Parts Count)
  set(Parameter)
  if(Count GREATER 1)
    list(GET Parts 1 Parameter)
  endif()
  string(REGEX REPLACE "^[^/]*/" "" Name "${Suite}")
  set(Filter "${Suite}.*")
  if(Parameter)
    string(APPEND Name "/${Parameter}")
    string(APPEND Filter "/${Parameter}")
  endif()
  set(Name "${FOLDER}/${Name}")
  set(Labels "${LABELS}")
  if(Filter MATCHES "Postgres")
    list(APPEND Labels postgres)
  endif()
  string(APPEND Text "add_test([==[${Name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${Filter}]==])\n")
  string(APPEND Text "set_tests_properties([==[${Name}]==] PROPERTIES WORKING_DIRECTORY "
                     "[==[${WORKING_DIRECTORY}]==] TIMEOUT ${TIMEOUT} LABELS [==[${Labels}]==])\n")
endforeach()
file(WRITE "${OUTPUT}" "${Text}")
