# Tcl 8.6 of the target's word size: headers and the shared library (for i386 through the
# toolchain file's library architecture), and tclsh8.6 where it runs (the build machine's).
find_path(VYR_TCL_INCLUDE_DIR tcl.h PATH_SUFFIXES tcl8.6 REQUIRED)
find_library(VYR_TCL_LIBRARY NAMES tcl8.6 tcl REQUIRED)
find_program(VYR_TCLSH NAMES tclsh8.6)
message(STATUS "Tcl: ${VYR_TCL_LIBRARY} (${VYR_TCL_INCLUDE_DIR})")

# pkgIndex.tcl in the build tree: with the build directory on auto_path (or TCLLIBPATH),
# "package require ::velmora::vyr_debug" loads the library and runs its Init procedure. Once
# either package is in, the other is declared static, so it is taken from there.
function(vyr_tcl_package_index target)
  set(lib "$<TARGET_FILE:${target}>")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/pkgIndex.tcl CONTENT
"package ifneeded ::velmora::vyr_manager 1.0 {if {[catch {load {} Vyr}]} {load {${lib}} Vyr}}
package ifneeded ::velmora::vyr_debug 1.0 {if {[catch {load {} Vyr_debug}]} {load {${lib}} Vyr_debug}}
")
endfunction()
