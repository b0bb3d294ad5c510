// Stored roots of the library's classes, shared by the damage tests and the fuzz targets:
// a seed image of each root kind (sound, or with one crafted fault), and a reader that reads
// an image, walks what it read and destroys it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class STORED_ROOT {
  TYPE_DB,       // a type database
  LOCATION,      // one parsed location
  ASGN_TARGETS,  // assignment targets with their records, string table and manager
  SECTION_TREE,  // a section tree with subsections, assignments, options and clocks
  OBJECT_CACHE,  // an object cache of assignment records
  NAME_RECORDS,  // the instance-schema and name-record managers, two names and a children map
};

// Every root kind, in declaration order.
std::vector<STORED_ROOT> stored_roots();

// Faults written into a seed on purpose, each into the seed of one kind.
enum class STORED_FAULT {
  NONE,
  // section tree
  SELF_LINKED_RING,  // a section whose next section is itself
  CLOCK_TWICE,       // one clock listed twice in the clock collection
  SHARED_OPTION,     // one option in the option lists of two assignments
  FOREIGN_OPTION,    // a section listing an option whose target is another section
  NULL_OPTION,       // a null entry in an assignment's generated options
  NULL_SECTION,      // a null entry in a section collection
  NULL_MEMBER,       // a null member in a clique
  UNOWNED_PARENT,    // a subsection whose parent no section list holds
  // assignment targets
  DANGLING_RECORD,      // an assignment's record id outside the cache's slices
  SHARED_RECORD,        // two assignments with one record id
  ZERO_STRING_COUNT,    // a string of the table with reference count 0
  LOW_STRING_COUNT,     // a string named by more records than its count says
  FOREIGN_ATTACHMENT,   // an attached assignment naming another target as its point
  UNKNOWN_RECORD_TYPE,  // a record of a variable type below the first
  // parsed location
  LOCATION_CORNER,  // a region corner of no known kind
  // name records
  GROUP_TYPE_NONE,    // a group schema of no group type
  SCHEMA_ID_SWAPPED,  // two cached schemas each naming the other's id
  NULL_CHILD,         // the null name id among the children of a map
  SCHEMA_FOR_NAME,    // a schema (a class of the names' family root) where the name goes
  SYN_FROM_ITSELF,    // a synthesized name whose synthesized-from id is its own id
};

// The kind whose seed carries the fault.
STORED_ROOT stored_fault_root(STORED_FAULT fault);
// Every fault, in declaration order.
std::vector<STORED_FAULT> stored_faults();

// Once per process: the settings tables the classes need.
void stored_roots_init();

// The name of a root kind and of a fault, for file names and traces.
const char* stored_root_name(STORED_ROOT kind);
const char* stored_fault_name(STORED_FAULT fault);

// A whole segment image of the kind, with the fault written in.
std::vector<unsigned char> stored_seed(STORED_ROOT kind, STORED_FAULT fault = STORED_FAULT::NONE);

// Reads an image of the kind (checksum checked or not), walks what it read and destroys it.
// True when the read succeeded; a read error (VLT_DATABASE_EXCEPTION) gives false and its
// text in `error`. Anything else (internal errors, crashes) escapes.
bool stored_read_walk(STORED_ROOT kind, const unsigned char* data, size_t size,
                      bool verify_checksum, std::string* error = nullptr);
