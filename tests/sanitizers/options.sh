# The sanitizers' run-time options for a sanitized build's tests (sourced).
# A report ends the process with a failure; leaks are looked for at exit;
# a data race ends a ThreadSanitizer build's test.
VX_SANITIZERS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1
export LSAN_OPTIONS=suppressions=$VX_SANITIZERS_DIR/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:die_after_fork=0:second_deadlock_stack=1:suppressions=$VX_SANITIZERS_DIR/tsan.supp:print_suppressions=0
