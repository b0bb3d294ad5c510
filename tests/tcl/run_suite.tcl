# Runs every t_*.tcl beside this file on the database the fixture program writes, prints
# "N passed, N failed" and exits 1 on any failure.
# Usage: <shell> run_suite.tcl FIXTURE_PROGRAM WORK_DIR
lassign $argv fixture work
set here [file dirname [file normalize [info script]]]
source [file join $here harness.tcl]
# Exit code 77 tells ctest the suite was skipped.
if {[catch {package require ::velmora::vyr_debug} message]} {
  puts "skipped: waits for the Tcl packages ($message)"
  exit 77
}
file delete -force $work
file mkdir $work
set ::work [file normalize $work]
set ::db [string trim [exec $fixture $::work]]
foreach script [lsort [glob -directory $here t_*.tcl]] {
  if {[catch {source $script} message]} {
    report 0 [file tail $script] "stopped: $message"
  }
}
puts "$::passed passed, $::failed failed"
exit [expr {$::failed == 0 && $::passed > 0 ? 0 : 1}]
