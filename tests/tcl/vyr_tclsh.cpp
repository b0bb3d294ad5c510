// A minimal Tcl shell for the builds whose word size or instrumentation the machine's tclsh8.6
// does not share (the sanitizer and 32-bit builds): Tcl_Main with the standard init.
#include <tcl.h>

namespace {

int app_init(Tcl_Interp* interp) { return Tcl_Init(interp); }

}  // namespace

int main(int argc, char** argv) {
  Tcl_Main(argc, argv, app_init);
  return 0;
}
