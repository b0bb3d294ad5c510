# Lists what the stored database of the demo project holds.
# Usage: tclsh8.6 vyr_demo.tcl DATABASE (with the library's package index on TCLLIBPATH)
package require ::velmora::vyr_debug

set result [load_vyr [lindex $argv 0]]
if {$result ne ""} {
  puts stderr $result
  exit 1
}

# Prints each name of a collection with its path ("<root>" for the rooted-at name).
proc list_names {title handle} {
  puts "$title ([rivu_collection_count $handle]):"
  rivu_foreach_in_collection id $handle {
    set path [get_vyr_name_info -hpath $id]
    puts "  $id [expr {$path eq "" ? "<root>" : $path}]"
  }
}
list_names "names" [get_vyr_names *]
# Settings-file-only names: the reader marks the names it makes combinational as well, so
# this demo project has none.
list_names "names of -type wkr" [get_vyr_names -type wkr *]

set reg [lindex [rivu_collection_list [get_vyr_names counter|count_reg]] 0]
puts "path of name $reg: [get_vyr_name_info -hpath $reg]"
set option [lindex [rivu_collection_list [get_vyr_options -to_id $reg -type fanout_cap]] 0]
puts "option [get_vyr_option_info -name $option] of $reg: [get_vyr_option_info -value $option]"
unload_vyr
