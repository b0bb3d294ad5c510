// Load order of the library's static objects. Every static object with a constructor that
// matters to another one carries one of these priorities, so the order does not depend on
// link order. Destruction runs in reverse.
#pragma once

#define VYR_INIT_PRIORITY(level) __attribute__((init_priority(level)))

#define VYR_INIT_MEM_CATEGORY 1001  // the memory category "VYR"
#define VYR_INIT_TCL_PACKAGES 1002  // the two static Tcl packages
#define VYR_INIT_SHARED 1003        // model type name, empty lists, primitive table
#define VYR_INIT_ISCHEMA_REG 1004   // registration records of the instance-schema cache
#define VYR_INIT_GLOBALS 1005       // mutexes, maps and tables of the middle of the order
#define VYR_INIT_REGISTRY 1006      // registration records of the other persistent classes
#define VYR_INIT_MSG_IDS 1007       // the message-id registrar, last of all
