# Both packages load at 1.0, the one loaded makes the other loadable, help runs no body.
check "debug package" { package require ::velmora::vyr_debug } 1.0
check "manager package" { package require ::velmora::vyr_manager } 1.0
foreach command {load_vyr unload_vyr get_vyr_names get_vyr_name_info get_vyr_options
                 get_vyr_option_info get_vyr_assignment get_vyr_assignment_info
                 close_all_cap_inst} {
  check "command $command" { llength [info commands $command] } 1
}
# Help answers without a loaded database: the body (which would report it) does not run.
foreach flag {-h -help -long_help -he} {
  check "help $flag runs no body" {
    string match "*VYR file not opened*" [get_vyr_names $flag]
  } 0
}
check "close_all_cap_inst without cache" { close_all_cap_inst } ""
