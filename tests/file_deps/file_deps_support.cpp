/*
 * Gives the graph tests cheap source-file keys and a plain copy of the graph's tables to compare.
 * Slots of a static pool are cast to file pointers, so they serve as addresses only and must not
 * be dereferenced. Casting back gives the slot number, and form_of reads all four tables through
 * these numbers. It therefore works only on graphs whose files came from the pool.
 */
#include "file_deps_support.h"

namespace {
constexpr int POOL = 4096;
alignas(16) char g_pool[POOL][16];
}  // namespace

VYR_SOURCE_FILE* fake_file(int i) { return reinterpret_cast<VYR_SOURCE_FILE*>(g_pool[i]); }

int fake_index(const VYR_SOURCE_FILE* file) {
  // Slots are 16 bytes wide, so an address 48 bytes into the pool gives 48 / 16 = 3.
  return int((reinterpret_cast<const char*>(file) - g_pool[0]) / 16);
}

std::set<int> indices(const VYR_SOURCE_FILE_SET& set) {
  std::set<int> out;
  for (VYR_SOURCE_FILE* f : set) out.insert(fake_index(f));
  return out;
}

VYR_SOURCE_FILE_SET file_set(std::initializer_list<int> files) {
  VYR_SOURCE_FILE_SET out;
  for (int i : files) out.insert(fake_file(i));
  return out;
}

namespace {
template <class IT>
TABLE_FORM file_table(IT b, IT e) {
  TABLE_FORM out;
  for (; b != e; ++b) out[uint32_t(fake_index(b->m_key))] = indices(b->m_value);
  return out;
}
template <class IT>
TABLE_FORM hier_table(IT b, IT e) {
  TABLE_FORM out;
  for (; b != e; ++b) out[b->m_key] = indices(b->m_value);
  return out;
}
}  // namespace

GRAPH_FORM form_of(const VYR_FILE_DEPENDENCIES& g) {
  GRAPH_FORM out;
  out.fwd = file_table(g.get_fwd_dependents_begin_iter(), g.get_fwd_dependents_end_iter());
  out.rev = file_table(g.get_rev_dependents_begin_iter(), g.get_rev_dependents_end_iter());
  out.hier = hier_table(g.get_hier_dependents_begin_iter(), g.get_hier_dependents_end_iter());
  out.secure = hier_table(g.get_secure_dependents_begin_iter(), g.get_secure_dependents_end_iter());
  return out;
}
