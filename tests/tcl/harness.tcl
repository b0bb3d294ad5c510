# Checks of the Tcl suite. Each check runs a script in the caller's scope and compares its
# result; an error is a result of its own ("error: <message>"). The counts go to the runner.
set ::passed 0
set ::failed 0

proc report {ok name detail} {
  if {$ok} {
    incr ::passed
  } else {
    incr ::failed
    puts "FAIL $name: $detail"
  }
}

# The script's result equals expected.
proc check {name script expected} {
  if {[catch {uplevel 1 $script} got]} { set got "error: $got" }
  report [expr {$got eq $expected}] $name "expected {$expected}, got {$got}"
}

# The script raises a Tcl error whose message matches the glob pattern.
proc check_error {name script pattern} {
  if {[catch {uplevel 1 $script} got]} {
    report [string match $pattern $got] $name "error {$got} does not match {$pattern}"
  } else {
    report 0 $name "no error, result {$got}"
  }
}

# The members of a collection as a list.
proc members {handle} {
  set out {}
  rivu_foreach_in_collection id $handle { lappend out $id }
  return $out
}

# The sorted short paths of the names of a collection.
proc paths {handle} {
  set out {}
  foreach id [members $handle] { lappend out [get_vyr_name_info -hpath $id] }
  return [lsort $out]
}

# The id of the name at an exact path.
proc name_id {path} { return [lindex [members [get_vyr_names $path]] 0] }
