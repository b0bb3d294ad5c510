// The collection sweep that the name services and the name manager share, and the marking
// pass of their keeping collections.
#pragma once

#include <cstdint>
#include <ctime>

#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"

struct VYR_NAME_SWEEP {
  // Deletes the names of the vector marked DESTROY that no surviving name needs (every
  // name when collect_all), then the schemas of `schemas` no survivor uses; the number of
  // names deleted. Without a caching switch it is computed and the schema states reset.
  static uint32_t sweep(VYR_ISCHEMA_MGR::CACHE& schemas, VYR_INAME_VEC* names, bool collect_all,
                        const bool* caching);

  // Clears KEEP and VISITED, sets OWN_BY_NAME.
  static void reset_schema(VYR_INSTANCE_SCHEMA* schema);

  // Resets the schema of every name; gives the memo switch: on when no name holds a
  // memoised level.
  static bool reset_schema_states(VYR_INAME_VEC* names);

  // The three closing debug lines of a keeping collection that started at `start` with
  // `memory_before` bytes live; `after` is the text before the second memory figure.
  static void report_keeping(uint32_t count, uint32_t removed, time_t start, uint64_t memory_before,
                             const char* after);

  // Whether the name instantiates an IP macrofunction.
  static bool is_macrofunction_name(const VYR_INSTANCE_NAME* name);

  // The marking of a keeping collection: every name gets DESTROY and loses VISITED, its
  // schema is reset; the root, the tree name and then each name `keep` accepts are
  // marked, in vector order. Gives the number of names; *caching is the memo switch.
  template <class KEEP>
  static uint32_t mark_kept_names(VYR_INAME_VEC* names, VYR_INSTANCE_NAME* root,
                                  VYR_INSTANCE_NAME* tree, KEEP keep, bool* caching) {
    *caching = true;
    uint32_t count = 0;
    VYR_INAME_VEC kept;
    kept.reserve(names->size() / 5);
    for (VYR_INSTANCE_NAME* name : *names) {
      if (!name) continue;
      ++count;
      VYR_INSTANCE_NAME_FLAG& flags = name->get_flags();
      flags.clear_flag(VYR_INSTANCE_NAME_FLAG::VISITED);
      flags.set_flag(VYR_INSTANCE_NAME_FLAG::DESTROY);
      if (keep(name)) kept.push_back(name);
      if (name->m_dependent_level != 0) *caching = false;
      if (VYR_INSTANCE_SCHEMA* schema = name->get_schema()) {
        schema->clear_flag(VYR_INSTANCE_SCHEMA::KEEP);
        schema->set_flag(VYR_INSTANCE_SCHEMA::OWN_BY_NAME);
      }
    }
    if (root) root->keep_obsv_name();
    if (tree) tree->keep_obsv_name();
    for (VYR_INSTANCE_NAME* name : kept) name->keep_obsv_name();
    return count;
  }
};
