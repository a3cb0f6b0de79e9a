# A test that is a Python script, with its labels: it finds the tests' helpers (tests/support) and
# the scripts' (scripts/lib) on its path, which is set here once for every such test.
#   add_python_test(NAME SCRIPT [LABELS LABEL...] [ARGS ARGUMENT...])
find_package(Python3 REQUIRED COMPONENTS Interpreter)
function(add_python_test name script)
  cmake_parse_arguments(PARSE_ARGV 2 TEST "" "" "LABELS;ARGS")
  add_test(NAME ${name} COMMAND Python3::Interpreter ${script} ${TEST_ARGS})
  list(PREPEND TEST_LABELS python)
  set_tests_properties(${name} PROPERTIES LABELS "${TEST_LABELS}"
    ENVIRONMENT "PYTHONPATH=${PROJECT_SOURCE_DIR}/tests/support:${PROJECT_SOURCE_DIR}/scripts/lib")
endfunction()
