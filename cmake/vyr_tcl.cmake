# Tcl 8.6 of the target's word size: headers and the shared library (for i386 through the
# toolchain file's library architecture), and tclsh8.6 where it runs (the build machine's).
find_path(VYR_TCL_INCLUDE_DIR tcl.h PATH_SUFFIXES tcl8.6 REQUIRED)
find_library(VYR_TCL_LIBRARY NAMES tcl8.6 tcl REQUIRED)
find_program(VYR_TCLSH NAMES tclsh8.6)
message(STATUS "Tcl: ${VYR_TCL_LIBRARY} (${VYR_TCL_INCLUDE_DIR})")
