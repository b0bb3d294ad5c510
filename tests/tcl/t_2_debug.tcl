# The debug commands on the fixture database: kinds, filters, info switches, ids, error texts,
# bad arguments and collections.
package require ::velmora::vyr_debug

set not_opened "ERROR: VYR file not opened. Please use load_vyr to open a VYR file"
set cannot_open "ERROR: Can not open the specified database file."
set bad_name "ERROR: Name Id is Invalid. No name with this Id exists in the opened database."
set bad_option "ERROR: Invalid option ID"
set bad_asgn "ERROR: Asgn Id is Invalid. Use assignment objects from get_vyr_assignments to query assignments"

# --- without a database
unload_vyr
check "names before load" { get_vyr_names * } $not_opened
check "name info before load" { get_vyr_name_info -hpath 1 } $not_opened
check "options before load" { get_vyr_options } $not_opened
check "option info before load" { get_vyr_option_info -name 0 } $not_opened
check "assignments before load" { get_vyr_assignment } $not_opened
check "assignment info before load" { get_vyr_assignment_info -name 0 } $not_opened
check "unload without database" { unload_vyr } ""
check "missing file" { load_vyr [file join $::work nothing.cmp] } $cannot_open

# --- load
# Any extension names the archive at the path without it: x.cmp.any reads x.cmp.vyr.
file copy -force $::db [file join $::work alias.cmp.vyr]
close [open [file join $::work alias.cmp.any] w]
check "load through another extension" { load_vyr [file join $::work alias.cmp.any] } ""
check "the alias is the same database" { paths [get_vyr_names -type reg *] } {alu:core|r1}
check "load" { load_vyr $::db } ""

# --- every -type row. Paths are relative to the rooted-at name (which is "" itself) and
# name the entity of a component instance ("alu:core").
set rows {
  all       {{} alu:core alu:core|g1 alu:core|g1~0 alu:core|g1~1 alu:core|r1 alu:core|ram
             data data[0] data[1] in_a io_c out_b wkr_only}
  comb      {alu:core|g1 alu:core|g1~0 alu:core|g1~1}
  reg       {alu:core|r1}
  pin       {data[0] data[1] in_a io_c out_b}
  input     {data[0] data[1] in_a}
  output    {out_b}
  bidir     {io_c}
  hierarchy {alu:core}
  mem       {alu:core|ram}
  bus       {alu:core|g1 alu:core|g1~0 alu:core|g1~1 alu:core|r1 data data[0] data[1]
             in_a io_c out_b}
  wkr       {wkr_only}
}
foreach {type expected} $rows {
  check "-type $type" { paths [get_vyr_names -type $type *] } [lsort $expected]
}
check "-type absent is all" { members [get_vyr_names *] } [members [get_vyr_names -type all *]]
check "-type empty is all" { members [get_vyr_names -type "" *] } [members [get_vyr_names *]]
check "-type abbreviated" { paths [get_vyr_names -ty wkr *] } {wkr_only}

# --- filters: "*", exact paths, patterns over the whole path
check "exact path" { paths [get_vyr_names alu:core|r1] } {alu:core|r1}
check "exact path of a bit" { paths [get_vyr_names data\[1\]] } [list data\[1\]]
check "prefix only is no match" { paths [get_vyr_names alu:core|r] } {}
check "path without the entity is no match" { paths [get_vyr_names core|r1] } {}
check "pattern" { paths [get_vyr_names -type reg *|*] } {alu:core|r1}
check "question mark" { paths [get_vyr_names -type pin ???_?] } {out_b}
check "no match" { paths [get_vyr_names nothing*] } {}

set core [name_id alu:core]
set r1 [name_id alu:core|r1]
set g1 [name_id alu:core|g1]
set ram [name_id alu:core|ram]
set in_a [name_id in_a]
set out_b [name_id out_b]
set data [name_id data]
set data0 [name_id data\[0\]]
set syn [list [name_id alu:core|g1~0] [name_id alu:core|g1~1]]

# --- every info switch
check "-hpath" { get_vyr_name_info -hpath $r1 } alu:core|r1
check "-parent" { get_vyr_name_info -parent $r1 } $core
check "-parent of a top-level name" {
  expr {[get_vyr_name_info -parent $in_a] == [get_vyr_name_info -parent $core]}
} 1
check "-entity" { get_vyr_name_info -entity $core } alu
check "-entity without component" { get_vyr_name_info -entity $in_a } ""
check "-location" { get_vyr_name_info -location $core } "alu core();"
check "-location without one" { get_vyr_name_info -location $in_a } ""
check "-children" {
  set kids [members [get_vyr_name_info -children $core]]
  list [expr {$r1 in $kids}] [expr {$g1 in $kids}] [expr {$ram in $kids}] [expr {$in_a in $kids}]
} {1 1 1 0}
check "-library" { get_vyr_name_info -library $in_a } ""
check "-group_id of a member" { get_vyr_name_info -group_id $data0 } $data
check "-group_id of the group" { get_vyr_name_info -group_id $data } 0
check "-group_id of a plain name" { get_vyr_name_info -group_id $in_a } 0
check "-synth_count" { get_vyr_name_info -synth_count $g1 } 2
check "-synth_count of none" { get_vyr_name_info -synth_count $r1 } 0
check "-synth_from" {
  list [get_vyr_name_info -synth_from [lindex $syn 0]] [get_vyr_name_info -synth_from [lindex $syn 1]]
} [list $g1 $g1]
check "-synth_from of none" { get_vyr_name_info -synth_from $r1 } 0
check "-schema_flags is a list of flag names" {
  set bad 0
  foreach f [get_vyr_name_info -schema_flags $core] {
    if {$f ni {UNKNOWN_TYPE PRIMITIVE_TYPE MACROFUNCTION_TYPE PORT_TYPE GROUP_TYPE CASE_SENSITIVE
               KEEP FROM_ENCRYPTED_FILE OWN_BY_NAME VISITED VHDL_BUFFER
               FROM_ENCRYPTED_TAVRIN_IP}} { incr bad }
  }
  list $bad [expr {"MACROFUNCTION_TYPE" in [get_vyr_name_info -schema_flags $core]}]
} {0 1}
check "-name_flags" { get_vyr_name_info -name_flags $in_a } "INPUT, FROM_SOURCE, POST_SYNTHESIS"
check "-name_flags abbreviated" { get_vyr_name_info -name_ $in_a } "INPUT, FROM_SOURCE, POST_SYNTHESIS"
foreach id {0 99999 12x -1 4294967296} {
  check "name id $id" { get_vyr_name_info -hpath $id } $bad_name
}

# --- options: ids stable, filters
set every [members [get_vyr_options]]
check "options twice give the same ids" { members [get_vyr_options] } $every
check "first option id" { lindex [lsort -integer $every] 0 } 0
set on_r1 [members [get_vyr_options -to alu:core|r1]]
check "-to and -to_id agree" { members [get_vyr_options -to_id $r1] } $on_r1
check "options on r1" {
  set n {}
  foreach o $on_r1 { lappend n [get_vyr_option_info -name $o] }
  lsort $n
} {fanout_cap opt_effort}
check "-to_id of no name" { members [get_vyr_options -to_id 99999] } {}
check "-type and -to" {
  get_vyr_option_info -value [lindex [members [get_vyr_options -to alu:core|r1 -type opt_effort]] 0]
} high
check "-value" {
  set n {}
  foreach o [members [get_vyr_options -value PIN_A1]] { lappend n [get_vyr_option_info -name $o] }
  set n
} pin_site
check "-from_id" {
  set o [members [get_vyr_options -from_id $in_a]]
  list [llength $o] [get_vyr_option_info -target [lindex $o 0]]
} {1 core|g1}
check "-from_id of no name restricts nothing" {
  lsort -integer [members [get_vyr_options -from_id 99999]]
} [lsort -integer $every]
check "-from is a regular expression" {
  llength [members [get_vyr_options -from {in_.}]]
} 1

# --- option info
set pin [lindex [members [get_vyr_options -type pin_site]] 0]
check "-target" { get_vyr_option_info -target $pin } in_a
check "-source without name" { get_vyr_option_info -source $pin } ""
check "-name" { get_vyr_option_info -name $pin } pin_site
check "-value of an option" { get_vyr_option_info -value $pin } PIN_A1
check "-section_id" { get_vyr_option_info -section_id $pin } top
check "-is_default_value" { get_vyr_option_info -is_default_value $pin } 0
check "-is_from_netlist" { get_vyr_option_info -is_from_netlist $pin } 0
check "-is_moved_by_compiler" { get_vyr_option_info -is_moved_by_compiler $pin } 0
check "-arguments without any" { get_vyr_option_info -arguments $pin } ""
set pin_asgn [get_vyr_option_info -asgn_id $pin]
check "-asgn_id is accepted" { get_vyr_assignment_info -value $pin_asgn } PIN_A1
check "-section of an option" {
  expr {[get_vyr_option_info -section $pin] ne ""}
} 1
check "global option has no target" {
  set t {}
  foreach o [members [get_vyr_options -value normal]] { lappend t [get_vyr_option_info -target $o] }
  expr {"" in $t}
} 1
foreach id {99999 12x} {
  check "option id $id" { get_vyr_option_info -name $id } $bad_option
}

# --- assignments
set fanout [members [get_vyr_assignment -type fanout_cap]]
check "one fanout assignment" { llength $fanout } 1
set fanout [lindex $fanout 0]
check "-from_id on a second option" { members [get_vyr_assignment -from_id $in_a] } $fanout
check "-options" { get_vyr_assignment_info -options $fanout } [list "$out_b,$r1" "$in_a,$g1"]
check "-options \"-1\"" { get_vyr_assignment_info -options $pin_asgn } [list "-1,$in_a"]
check "-from" { get_vyr_assignment_info -from $fanout } out_b
check "-to" { get_vyr_assignment_info -to $fanout } r1
check "-name of an assignment" { get_vyr_assignment_info -name $fanout } fanout_cap
check "-value of an assignment" { get_vyr_assignment_info -value $fanout } 4
check "one assignment per option among candidates" {
  llength [members [get_vyr_assignment -to alu:core|r1]]
} 2
check "multi-valued assignments on core" {
  set v {}
  foreach a [members [get_vyr_assignment -to_id $core]] { lappend v [get_vyr_assignment_info -value $a] }
  lsort $v
} {A=1 B=2}
foreach id {99999 12x} {
  check "assignment id $id" { get_vyr_assignment_info -name $id } $bad_asgn
}

# --- bad arguments: Tcl errors, and the shell goes on
check_error "unknown option" { get_vyr_names -bogus * } *
check_error "ambiguous -t" { get_vyr_options -t x } *
check_error "both -to and -to_id" { get_vyr_options -to a -to_id 1 } *
check_error "no switch" { get_vyr_name_info $r1 } *
check_error "two switches" { get_vyr_name_info -hpath -parent $r1 } *
check_error "-type off its list" { get_vyr_names -type register * } *
check_error "positional as option" { load_vyr -filename x } *
check "the shell goes on" { get_vyr_name_info -hpath $r1 } alu:core|r1

# --- a collection outlives its command
set kept [get_vyr_names -type reg *]
get_vyr_names *
check "collection walked later" { paths $kept } {alu:core|r1}
check "collection counted" { rivu_collection_count $kept } 1

# --- a damaged file keeps the loaded database
set damaged [file join $::work damaged.cmp]
set in [open $::db rb]
set bytes [read $in]
close $in
set out [open $damaged wb]
puts -nonewline $out [string range $bytes 0 [expr {[string length $bytes] / 2}]]
close $out
check "damaged file" { load_vyr $damaged } $cannot_open
check "still loaded" { get_vyr_name_info -hpath $r1 } alu:core|r1

# --- unload resets the ids
unload_vyr
check "after unload" { get_vyr_option_info -name 0 } $not_opened
load_vyr $::db
check "ids start again at 0" { lindex [lsort -integer [members [get_vyr_options -type fanout_cap]]] 0 } 0
unload_vyr
close_all_cap_inst
