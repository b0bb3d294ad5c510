# The packages in a plain tclsh8.6: argv holds the build directory with pkgIndex.tcl.
lappend auto_path [lindex $argv 0]
set failures 0
proc check {what got want} {
  if {$got ne $want} {
    puts "FAIL $what: got \"$got\", want \"$want\""
    incr ::failures
  }
}
set order [lindex $argv 1]
if {$order eq "debug"} {
  check "require debug" [package require ::velmora::vyr_debug] 1.0
  # Loading one makes the other loadable from its static declaration.
  check "static manager" [catch {load {} Vyr}] 0
  check "manager present" [package present ::velmora::vyr_manager] 1.0
} else {
  check "require manager" [package require ::velmora::vyr_manager] 1.0
  check "static debug" [catch {load {} Vyr_debug}] 0
  check "debug present" [package present ::velmora::vyr_debug] 1.0
}
check "require the other" [package require ::velmora::vyr_manager] 1.0
check "require the other" [package require ::velmora::vyr_debug] 1.0
foreach cmd {close_all_cap_inst load_vyr unload_vyr get_vyr_names get_vyr_name_info
             get_vyr_options get_vyr_option_info get_vyr_assignment get_vyr_assignment_info} {
  check "command $cmd" [info commands $cmd] $cmd
}
check "help" [string match "Usage: get_vyr_names*" [get_vyr_names -h]] 1
check "bad option" [catch {get_vyr_options -t x} msg] 1
check "still running" [expr {1 + 1}] 2
if {$failures} { exit 1 }
puts "packages ok"
