// Stand-in source files (addresses only; the graph never looks inside them) and the graph's
// tables in a form tests compare.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "vyr_file_deps_sys.h"

// File i of a fixed pool of addresses.
VYR_SOURCE_FILE* fake_file(int i);
int fake_index(const VYR_SOURCE_FILE* file);

typedef std::map<uint32_t, std::set<int>> TABLE_FORM;

struct GRAPH_FORM {
  TABLE_FORM fwd, rev, hier, secure;
  bool operator==(const GRAPH_FORM& o) const {
    return fwd == o.fwd && rev == o.rev && hier == o.hier && secure == o.secure;
  }
};

GRAPH_FORM form_of(const VYR_FILE_DEPENDENCIES& graph);
std::set<int> indices(const VYR_SOURCE_FILE_SET& set);
VYR_SOURCE_FILE_SET file_set(std::initializer_list<int> files);
