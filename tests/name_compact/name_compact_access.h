// Reaches the name manager's private renumbering and file-merge steps for the tests.
#pragma once

#include "vyr_name_mgr_sys.h"

// Forwards static calls to private merge steps of the name manager, so that tests can run each
// step alone. Each wrapper fetches the current manager again at the call and returns the step's
// own result, so a current manager must exist by then.
struct VYR_NAME_MGR_TEST_ACCESS {
  typedef VYR_NAME_MGR::ID_MAP ID_MAP;
  static VYR_NAME_MGR* mgr() { return vyr_get_current_name_mgr(); }
  static bool update_children(VYR_INAME_VEC* names, const ID_MAP* map) {
    return mgr()->zel_merge_update_children(names, map);
  }
  static bool remap_names(VYR_INAME_VEC* names, const ID_MAP* map) {
    return mgr()->zel_merge_remap_names(names, map);
  }
  static bool merge_files(VYR_CMP_ACTION_PT_INSTANCE* child, VYR_NAME_MGR::SOURCE_FILE_MAP* map,
                          bool lower) {
    return mgr()->zel_merge_child_source_files(child, map, lower);
  }
  // Takes both maps as const: the ids come from the caller, and the file map must already have
  // been filled by merge_files for the same child.
  static bool merge_dependencies(VYR_CMP_ACTION_PT_INSTANCE* child, const ID_MAP* ids,
                                 const VYR_NAME_MGR::SOURCE_FILE_MAP* files, bool lower) {
    return mgr()->zel_merge_child_file_dependencies(child, ids, files, lower);
  }
  static bool merge_digests(VYR_CMP_ACTION_PT_INSTANCE* child) {
    return mgr()->zel_merge_child_partition_md5(child);
  }
  static bool remap_file_dependencies(const ID_MAP* map) {
    return mgr()->zel_remap_file_dependencies(map);
  }
};
