// Stored forms of the file graph and the dependency notification pair.
#include "vyr_file_deps_sys.h"
#include "vyr_names_vlt.h"
#include "vyr_source_file_sys.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_scope.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

VYR_VLT_OBJECT_HOOKS(VYR_DEPENDENCY_SOURCE)
VYR_VLT_OBJECT_HOOKS(VYR_DEPENDENCY_TARGET)

void VYR_DEPENDENCY_SOURCE::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_dependents", 651);
  vyr_xfr_list(m_dependents, s, VYR_XFR_REF{&VYR_DEPENDENCY_TARGET::s_thunk});
  field(s, "m_modified", 652);
  m_modified = s.xfr_bool(m_modified);
}

void VYR_DEPENDENCY_TARGET::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_out_of_date", 664);
  m_out_of_date = s.xfr_bool(m_out_of_date);
}

bool VYR_FILE_DEPENDENCIES::is_auto_match_vlt_xfr(const VYR_FILE_DEPENDENCIES*,
                                                  VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_FILE_DEPENDENCIES");
}

namespace {

const char* const HASH_MAP_SIZE_CHECK = "size == (UINT)_hash_map.size()";

// A source file as a reference; a read one must not be null.
void xfr_file_ref(VYR_SOURCE_FILE*& file, VLT_BASE_SEGMENT& s) {
  s.xfr_obj_ref(&file, &VYR_SOURCE_FILE::s_thunk);
  if (s.m_reading && file == nullptr)
    throw VLT_DATABASE_EXCEPTION("file dependencies name a null source file");
}

struct XFR_FILE_KEY {
  void operator()(VYR_SOURCE_FILE*& file, VLT_BASE_SEGMENT& s) const { xfr_file_ref(file, s); }
};

// A hash set of source files: the count, then one "Key" reference per file.
void xfr_file_set(VYR_SOURCE_FILE_SET& set, VLT_BASE_SEGMENT& s) {
  using namespace vyr_vlt_detail;
  vyr_vlt_detail::VYR_KEYED_FRAME frame(set, s, false);
  field(s, "Key");
  if (!s.m_reading) {
    for (VYR_SOURCE_FILE* f : set) {
      xfr_file_ref(f, s);
      ++s.m_element_index;
    }
  } else {
    set.clear();
    for (uint32_t i = 0; i < frame.count(); ++i) {
      VYR_SOURCE_FILE* f = nullptr;
      xfr_file_ref(f, s);
      set.insert(f);
      ++s.m_element_index;
    }
    check_read_size(set.size(), frame.count(), HASH_MAP_SIZE_CHECK);
  }
  frame.close(&vyr_source_file_ptr_thunk);
}

// A table of ZRK_HASH from KEY to a set of files: the count, then per entry in bucket order
// a "Key" and a "Val" (the set), then close_keyed with the key type's record.
template <class TABLE, class KX>
void xfr_dep_table(TABLE& table, VLT_BASE_SEGMENT& s, const VLT_THUNK_INFO* key_record,
                   KX key_xfr) {
  using namespace vyr_vlt_detail;
  VYR_KEYED_FRAME frame(table, s, false);
  if (!s.m_reading) {
    for (auto& entry : table) {
      auto key = entry.m_key;
      field(s, "Key");
      key_xfr(key, s);
      field(s, "Val");
      xfr_file_set(entry.m_value, s);
      ++s.m_element_index;
    }
  } else {
    table.clear();
    for (uint32_t i = 0; i < frame.count(); ++i) {
      decltype(table.begin()->m_key) key{};
      field(s, "Key");
      key_xfr(key, s);
      bool inserted = false;
      VYR_SOURCE_FILE_SET& files = table.find_or_insert(key, inserted);
      if (!inserted) throw VLT_DATABASE_EXCEPTION(HASH_MAP_SIZE_CHECK);
      field(s, "Val");
      xfr_file_set(files, s);
      ++s.m_element_index;
    }
    check_read_size(table.size(), frame.count(), HASH_MAP_SIZE_CHECK);
  }
  frame.close(key_record);
}

// b is in the forward set of a exactly when a is in the reverse set of b, and neither table
// keeps an empty set.
void check_file_tables(const VYR_FILE_DEP_TABLE& fwd, const VYR_FILE_DEP_TABLE& rev) {
  size_t pairs = 0;
  for (auto& entry : fwd) {
    if (entry.m_value.size() == 0)
      throw VLT_DATABASE_EXCEPTION("file dependencies keep an empty set");
    for (VYR_SOURCE_FILE* b : entry.m_value) {
      const VYR_SOURCE_FILE_SET* back = rev.find(b);
      if (back == nullptr || !back->contains(entry.m_key))
        throw VLT_DATABASE_EXCEPTION("forward dependent without its reverse entry");
      ++pairs;
    }
  }
  for (auto& entry : rev) {
    if (entry.m_value.size() == 0)
      throw VLT_DATABASE_EXCEPTION("file dependencies keep an empty set");
    pairs -= entry.m_value.size();
  }
  if (pairs != 0) throw VLT_DATABASE_EXCEPTION("reverse dependent without its forward entry");
}

}  // namespace

void VYR_FILE_DEPENDENCIES::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_fwd_dependents", 1324);
  xfr_dep_table(m_fwd_dependents, s, &vyr_source_file_ptr_thunk, XFR_FILE_KEY{});
  field(s, "m_reverse_dependents", 1325);
  xfr_dep_table(m_reverse_dependents, s, &vyr_source_file_ptr_thunk, XFR_FILE_KEY{});
  field(s, "m_hier_dependents", 1326);
  xfr_dep_table(m_hier_dependents, s, &vyr_uint32_thunk, VYR_XFR_INT{});
  field(s, "m_hier_secure_dependents", 1327);
  xfr_dep_table(m_hier_secure_dependents, s, &vyr_uint32_thunk, VYR_XFR_INT{});
  if (!s.m_reading) return;
  check_file_tables(m_fwd_dependents, m_reverse_dependents);
  rebuild_index();
}
