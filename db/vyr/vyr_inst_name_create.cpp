// Creating names: from hierarchy paths, one level of a given kind for an existing schema,
// normal names, the synthesized front ends, the path cache and the argument block.
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vyr_assert.h"
#include "vyr_hpath_sys.h"
#include "vyr_inst_name_impl.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_primitive_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_vlt_containers.h"

// The schema's case bit is put back as it was before the name was made.
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_child(MEM_SEGMENT*, VYR_INAME_TYPE kind,
                                                   VYR_INSTANCE_NAME* parent,
                                                   VYR_INSTANCE_SCHEMA* schema,
                                                   VYR_INSTANCE_NAME_FLAG flags, uint32_t id) {
  // The bit is read before the service runs and written back whatever the call returns, even a
  // null name. create_normal_name below has no such step.
  VYR_ASSERT_TEXT(schema != nullptr, "ischema");
  bool case_sensitive = schema->get_is_case_sensitive();
  VYR_NAME_SERVICE* service = schema->get_name_service();
  VYR_ASSERT(service);
  VYR_INSTANCE_NAME* name = service->create_instance_name(kind, schema, flags, parent, id);
  schema->set_is_case_sensitive(case_sensitive);
  return name;
}

// The plain counterpart of create_child: kind INAME_NORMAL and id 0. The result goes back
// unchecked; create_child_helper takes a null for a duplicate.
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_normal_name(MEM_SEGMENT*, VYR_INSTANCE_NAME* parent,
                                                         VYR_INSTANCE_SCHEMA* inst_schema,
                                                         VYR_INSTANCE_NAME_FLAG flags) {
  VYR_ASSERT(inst_schema);
  VYR_NAME_SERVICE* service = inst_schema->get_name_service();
  VYR_ASSERT(service);
  return service->create_instance_name(INAME_NORMAL, inst_schema, flags, parent, 0);
}

// ---------------------------------------------------------------------------------------
// Creation from paths

namespace {

typedef VYR_INSTANCE_NAME_FLAG FLAG;
typedef VYR_PRV_MISSING_PATHS_ARG::LEVEL LEVEL_RECORD;

bool has_wildcard(std::string_view text) { return vyr_first_wildcard(text) != text.npos; }

// Digits only, within the int range; an empty text is 0 when empty_is_zero is set.
bool read_number(std::string_view text, bool empty_is_zero, int* value) {
  // Empty text still writes 0, so a caller that ignores the result gets a defined value. The other
  // failures leave *value as it was.
  if (text.empty()) {
    *value = 0;
    return empty_is_zero;
  }
  // The limit is tested after every digit, so the 64-bit sum cannot overflow however long the text
  // is. "2147483647" passes and "2147483648" fails; leading zeros are accepted, so "007" is 7.
  int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
    if (n > INT32_MAX) return false;
  }
  *value = int(n);
  return true;
}

// The parse buffer of one level: one per thread, and a fresh one for nested calls.
class LEVEL_SLOT {
 public:
  // The first slot alive on a thread uses the shared buffer and any slot made while it lives gets
  // its own. create_child_helper needs this: it still reads its parsed level after
  // create_group_helper has called back into it.
  LEVEL_SLOT() {
    if (s_depth++ > 0) m_own.reset(new VYR_HLEVEL(VYR_HLEVEL::MIXED_LANGUAGE, true));
  }
  // The count relies on slots being scoped locals, destroyed in reverse order; a slot kept longer
  // would push later calls onto fresh buffers.
  ~LEVEL_SLOT() { --s_depth; }
  LEVEL_SLOT(const LEVEL_SLOT&) = delete;
  LEVEL_SLOT& operator=(const LEVEL_SLOT&) = delete;
  // The reference holds only as long as the slot does: afterwards the own buffer is gone, or the
  // shared one may be parsed over by the next call.
  VYR_HLEVEL& level() {
    thread_local VYR_HLEVEL shared(VYR_HLEVEL::MIXED_LANGUAGE, true);
    return m_own ? *m_own : shared;
  }

 private:
  static thread_local int s_depth;
  std::unique_ptr<VYR_HLEVEL> m_own;
};
thread_local int LEVEL_SLOT::s_depth = 0;

// One string per thread, used by file_in_cache and by the parent test in create_child_helper. Its
// content lasts only until the next user, so finish with it before calling either of them.
std::string& scratch() {
  thread_local std::string text;
  return text;
}

// During one create_name call: the last name found or filed in the cache and a path text
// whose key is its key. A child of that name is filed under the text and the child's own
// identifier, which is what its short path prints, without walking up to the top.
struct FILED_PARENT {
  // Compared with the cache being filed into, so a text recorded for one cache is not extended for
  // another.
  const VYR_HASH_MAP_OF_INAME* cache = nullptr;
  const VYR_INSTANCE_NAME* name = nullptr;
  std::string text;
};

// The record is per thread and holds raw pointers. create_name resets it through prepare_root at
// the start and through forget at the end, so no name pointer stays in it between calls.
FILED_PARENT& filed_parent() {
  thread_local FILED_PARENT last;
  return last;
}

// The text is copied, because callers pass the info's key buffers and the scratch string, which
// are soon written again.
void remember(const VYR_HASH_MAP_OF_INAME* cache, const VYR_INSTANCE_NAME* name,
              std::string_view text) {
  FILED_PARENT& last = filed_parent();
  last.cache = cache;
  last.name = name;
  last.text.assign(text);
}

// The old text may stay: file_in_cache reads it only after the cache and the name have matched.
void forget() {
  FILED_PARENT& last = filed_parent();
  last.cache = nullptr;
  last.name = nullptr;
}

// Files a name under its short path without entity parts. The path is printed with its
// entities, which the key drops: a top-level entity, which has no instance part, keeps its
// text.
void file_in_cache(VYR_HASH_MAP_OF_INAME* cache, VYR_INSTANCE_NAME* name) {
  // Null is accepted for both, so callers pass on the results of make_synthesized and get_member
  // unchecked, and calls without a cache cost nothing.
  if (cache == nullptr || name == nullptr) return;
  std::string& path = scratch();
  path.clear();
  const FILED_PARENT& last = filed_parent();
  const VYR_INSTANCE_NAME* parent = name->get_m_parent();
  // With "u1|u2" remembered for the parent and a child whose identifier is "u3", the key text is
  // "u1|u2|u3". A parent that is the root of the tree takes the full print instead, as does any
  // name whose parent is not the last one filed.
  if (last.cache == cache && last.name != nullptr && parent == last.name && !parent->is_root()) {
    path.assign(last.text);
    if (!path.empty()) path.push_back('|');
    name->append_identifier(&path);
  } else {
    name->get_short_hpath(&path, VYR_HPATH_FORMAT_WITH_ENTITY);
  }
  // The map strips the entity parts itself, so either form of the text ends in the same key.
  cache->add(path, name);
  // The new name becomes the remembered parent, which lets a chain of new levels grow one
  // identifier at a time. A second child of the same parent no longer matches and is printed in
  // full, as happens with the members of a slice.
  remember(cache, name, path);
}

// Compares byte by byte. The casts matter because tolower is undefined for negative char values.
bool equal_text(std::string_view a, std::string_view b, bool case_sensitive) {
  if (a.size() != b.size()) return false;
  if (case_sensitive) return a == b;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The parent-independent part of the root that cache lookups need: its short path key and
// its identifier (in the info's second key and prefix strings).
void prepare_root(VYR_CREATE_NAME_INFO* info) {
  // Runs before the early return, so a call without a cache also drops what an earlier call
  // remembered.
  forget();
  info->m_key2.clear();
  info->m_prefix.clear();
  if (info->m_cache == nullptr) return;
  info->m_root->get_short_hpath(&info->m_key2, VYR_HPATH_FORMAT_WITH_ENTITY);
  info->m_root->get_identifier(&info->m_prefix);
}

// What find_in_descendants (text, include self) gives below the root, by the cache: the
// levels up to the first empty one, without the first when it names the root.
VYR_INSTANCE_NAME* find_by_key(VYR_CREATE_NAME_INFO* info, std::string_view text) {
  // One leading bar is allowed. A second one leaves an empty first level, which is refused further
  // down: "||a" becomes "|a" and gives null.
  if (!text.empty() && text[0] == '|') text.remove_prefix(1);
  // "a|b||c" is cut to "a|b" here, then a single trailing bar is dropped.
  size_t stop = text.find("||");
  if (stop != text.npos) text = text.substr(0, stop);
  if (!text.empty() && text.back() == '|') text.remove_suffix(1);
  if (text.empty() || text[0] == '|') return nullptr;
  VYR_INSTANCE_NAME* root = info->m_root;
  // A root with an identifier must be named by the first level, which is then removed because the
  // root's key already covers it. Without an identifier the whole text lies below the root.
  if (!info->m_prefix.empty()) {
    size_t bar = text.find('|');
    std::string_view first = text.substr(0, bar);
    const VYR_INSTANCE_SCHEMA* schema = root->get_schema();
    // A root without a schema is compared without regard to case.
    bool case_sensitive = schema != nullptr && schema->get_is_case_sensitive();
    if (!equal_text(first, info->m_prefix, case_sensitive)) return nullptr;
    if (bar == text.npos) {
      remember(info->m_cache, root, info->m_key2);
      return root;
    }
    text.remove_prefix(bar + 1);
  }
  // With the root key "top" and the remaining text "u1|u2" the key is "top|u1|u2"; an empty root
  // key adds no bar.
  std::string& key = info->m_key;
  key.assign(info->m_key2);
  if (!key.empty()) key.push_back('|');
  key.append(text);
  VYR_HASH_MAP_OF_INAME::iterator it = info->m_cache->find(key);
  // A miss only says that nothing is filed under the key. The name may still exist in the tree,
  // which is why the creation steps can search the children as well.
  if (it == info->m_cache->end()) return nullptr;
  // The hit becomes the remembered parent, so the first new level below it is filed without a full
  // print.
  remember(info->m_cache, it->m_value, key);
  return it->m_value;
}

// A prefix of the path, by the cache or by a search from the root.
VYR_INSTANCE_NAME* find_prefix(VYR_CREATE_NAME_INFO* info, std::string_view text) {
  // A path with a leading bar has an empty first prefix; null makes create_name start at the root.
  if (text.empty()) return nullptr;
  if (info->m_cache != nullptr) return find_by_key(info, text);
  // The info's key string serves as the copy here, since the search takes a std::string. Without a
  // cache find_by_key does not run, so the two uses do not meet.
  std::string& path = info->m_key;
  path.assign(text);
  return info->m_root->find_in_descendants(path, true);
}

// The synthesized name of the text after a mark below a base name.
VYR_INSTANCE_NAME* make_synthesized(VYR_INSTANCE_NAME* base, const std::string& text,
                                    std::string* buffer) {
  // A text such as "12_a.b" carries the id 12, and the name is made from "12" and that id. A text
  // without an id, such as "ab", is passed on whole, to be created or reused. The buffer must not
  // be the text itself.
  VYR_SYN_COMP_PARSER parser(text);
  int id = parser.get_synthesized_id();
  if (id == -1) return VYR_SYN_INSTANCE_NAME::create_or_reuse_synthesized_name(base, text, false);
  buffer->assign(parser.get_synthesized_name());
  return VYR_SYN_INSTANCE_NAME::create_synthesized_name_with_id(base, *buffer, id);
}

// Takes ownership of the message: it is posted, then deleted, and must not be used by the caller
// afterwards. The text is used only together with a location.
void post_and_delete(MSG_BASE* message, const char* text, const MSG_LOCATION_SCHEMA* location) {
  if (message == nullptr) return;
  MSG_POST post(*message);
  if (location != nullptr) post.add_location(text, location, nullptr, nullptr);
  post.post();
  delete message;
}

// Whether the group's member of the index has the text key (the member's own key text).
bool absent_member_text(const VYR_INSTANCE_NAME* group, int index, std::string_view key) {
  // A group whose schema is missing or is not a group schema gives false, which sends the caller
  // to the general get_member way.
  const VYR_INSTANCE_SCHEMA* schema = group->get_schema();
  const VYR_GROUP_INSTANCE_SCHEMA* bus =
      schema ? schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA() : nullptr;
  return bus != nullptr && key == vyr_iname_member_text(bus, index);
}

// A name made without any flag is marked combinatorial. The group mark is removed unless it was
// asked for, so create_group_helper has to set it again after its nested create_child_helper call.
void finish_flags(VYR_INSTANCE_NAME* name, VYR_INSTANCE_NAME_FLAG flags) {
  if (flags.m_flag == 0) name->get_flag().set_combinatorial(true);
  if ((flags.m_flag & FLAG::GROUP) == 0) name->get_flag().clear_flag(FLAG::GROUP);
}

}  // namespace

// Returns false with a null *result and an empty created list when a level cannot be made; upper
// levels made before that are not removed. On true, *result may still be null, for instance when
// the last level is a slice and the names are in created. Only proper prefixes are looked up at
// the start, so whether an existing full path is found again depends on m_search_first.
bool VYR_INSTANCE_NAME::create_name(VYR_CREATE_NAME_INFO* info, VYR_INSTANCE_NAME** result,
                                    VYR_INAME_VEC* created) {
  VYR_ASSERT_TEXT(info != nullptr && result != nullptr && info->m_root != nullptr &&
                      info->m_hpath != nullptr,
                  "args != 0");
  const std::string& path = *info->m_hpath;
  VYR_ASSERT_TEXT(!path.empty(), "!hpath.empty()");
  if (created) created->clear();
  *result = nullptr;
  // Has to come before any find_prefix call: the root key and identifier that find_by_key compares
  // with are filled in here.
  prepare_root(info);

  // Levels are peeled off from the end until a prefix exists; a wildcard level runs to the
  // end of the path. Empty levels are skipped.
  long last = long(path.size()) - 1;
  // Drops one trailing bar, so "a|b|" ends at "b". The path "|" keeps its only character, yields
  // no level and fails.
  if (last > 0 && path[size_t(last)] == '|') --last;
  size_t wildcard = vyr_first_wildcard(path);
  if (wildcard != path.npos && long(wildcard) > last) wildcard = path.npos;
  // Starting at the wildcard keeps later bars inside its level. For "a|b*|c", with '*' as the
  // wildcard, the search for a bar starts before index 3 and finds the one at 1, so "b*|c" is one
  // level.
  size_t prefix_end = wildcard != path.npos ? wildcard : size_t(last + 1);

  thread_local std::vector<LEVEL_RECORD> levels_buffer;
  std::vector<LEVEL_RECORD> levels;
  // The work vector is taken out of the thread's buffer to reuse its storage, and put back at the
  // end. A nested call would find an empty buffer rather than overwrite the levels in use here.
  levels.swap(levels_buffer);
  levels.clear();
  VYR_INSTANCE_NAME* found = nullptr;
  // For "a|b|c" where only "a" exists: "a|b" is missed and "c" recorded, then "a" is found and "b"
  // recorded, and the loop stops. The list runs from the deepest level up, here c, b.
  for (;;) {
    size_t bar = prefix_end == 0 ? path.npos : path.rfind('|', prefix_end - 1);
    size_t start = 0;
    if (bar != path.npos) {
      prefix_end = bar;
      found = find_prefix(info, std::string_view(path).substr(0, bar));
      start = bar + 1;
    }
    // An empty level has its start past its end and is not recorded: in "a||b" the second bar
    // gives start 2 with last 1.
    if (long(start) <= last) {
      bool wild = wildcard != path.npos && long(wildcard) >= long(start) && long(wildcard) <= last;
      levels.push_back({uint32_t(start), uint32_t(last - long(start) + 1), wild});
    }
    // Steps over the bar to the last character of the level above. It is negative once the start
    // of the path is reached, so nothing more is recorded.
    last = long(start) - 2;
    if (bar == path.npos || found != nullptr) break;
  }

  VYR_INSTANCE_NAME* current = found ? found : info->m_root;
  // Lets the first new level be filed from the root's key when the root given is itself below the
  // top of the tree; file_in_cache does not use the record for a top root.
  if (found == nullptr && info->m_cache != nullptr) remember(info->m_cache, current, info->m_key2);
  thread_local VYR_INAME_VEC bases_buffer;
  VYR_INAME_VEC bases;
  bases.swap(bases_buffer);
  bool ok = !levels.empty();
  // A synthesized name holds no children: a level below one is refused as when it is new.
  if (ok && current->get_iname_type() == INAME_SYNTHESIZED) {
    post_and_delete(vyr_msg_sta_name_not_supported(path.c_str()), nullptr, nullptr);
    ok = false;
  }
  // Walks the list backwards, from the highest missing level to the deepest, since each level
  // needs its parent first.
  for (size_t i = levels.size(); ok && i-- > 0;) {
    const LEVEL_RECORD& level = levels[i];
    bool deepest = i == 0;
    bases.clear();
    // Cleared for each level, so on success the list holds names of the last level only.
    if (created) created->clear();
    info->m_level.assign(path, level.m_offset, level.m_length);
    VYR_INSTANCE_NAME* out = nullptr;
    VYR_COMP_PARSER parser(info->m_level);
    if (level.m_wildcard || !parser.has_mark()) {
      // The helper may succeed with a null out and several names in created; the check at the end
      // of the loop turns that into a failure unless this is the deepest level.
      ok = create_child_helper(current, info->m_level, info->m_flags, info->m_value,
                               info->m_search_first, info->m_col, info->m_cache, &out, created);
    } else if (!deepest) {
      // The name after a mark would be a synthesized one with levels below it, so a mark is
      // accepted in the deepest level only.
      post_and_delete(vyr_msg_sta_name_not_supported(path.c_str()), nullptr, nullptr);
      ok = false;
    } else {
      info->m_base.assign(parser.get_before_mark());
      // Looks up the path as far as the mark, that is the parent's part plus the base text, and so
      // finds a base that exists already.
      VYR_INSTANCE_NAME* base =
          find_prefix(info, std::string_view(path).substr(0, level.m_offset + info->m_base.size()));
      if (base == nullptr) {
        // Searches the children whatever the caller asked for, because a cache miss does not prove
        // that the base is new. The separate bases list keeps the base names out of created.
        ok = create_child_helper(current, info->m_base, info->m_flags, info->m_value, true,
                                 info->m_col, info->m_cache, &base, &bases);
      }
      info->m_syn_text.assign(parser.get_after_mark());
      // Empty on purpose: a failed base leaves ok false, and the branches below must not run for
      // it.
      if (!ok) {
      } else if (base != nullptr) {
        out = make_synthesized(base, info->m_syn_text, &info->m_key);
        if (out != nullptr) {
          out->get_flag().set_flag(info->m_flags.m_flag);
          file_in_cache(info->m_cache, out);
        }
      } else if (created == nullptr || bases.empty()) {
        // No single base and no list of bases, or no list to return the results in: there is
        // nothing to synthesize from.
        ok = false;
      } else {
        // The base was a slice: each of its members gets its own synthesized name, and those that
        // cannot be made are left out without failing the call.
        for (VYR_INSTANCE_NAME* each : bases) {
          VYR_INSTANCE_NAME* syn = make_synthesized(each, info->m_syn_text, &info->m_key);
          if (syn == nullptr) continue;
          syn->get_flag().set_flag(info->m_flags.m_flag);
          created->push_back(syn);
          file_in_cache(info->m_cache, syn);
        }
      }
    }
    // Several names cannot be a parent.
    if (ok && !deepest && (out == nullptr || (created && !created->empty()))) ok = false;
    current = out;
  }
  // Hands the grown storage back to the thread for the next call, on success and failure alike.
  levels_buffer.swap(levels);
  bases_buffer.swap(bases);
  forget();
  if (!ok) {
    if (created) created->clear();
    return false;
  }
  *result = current;
  return true;
}

// Looks up the whole path once and makes only what is missing. Unlike the other create_name it
// returns null on failure, uses no cache, and its level list runs from the highest missing level
// down.
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_name(VYR_INSTANCE_NAME* root, const std::string& path,
                                                  VYR_INSTANCE_NAME_FLAG flags, uint32_t value,
                                                  VYR_SOURCE_COMPONENT_COL* col,
                                                  bool search_first) {
  VYR_ASSERT_TEXT(root != nullptr, "root != 0");
  VYR_PRV_MISSING_PATHS_ARG::LEVEL_VEC levels;
  VYR_PRV_MISSING_PATHS_ARG missing;
  missing.m_levels = &levels;
  VYR_INSTANCE_NAME* deepest = nullptr;
  VYR_INSTANCE_NAME* name = root->find_in_descendants(path, &missing, &deepest, search_first, col);
  if (name == nullptr && deepest != nullptr && !levels.empty()) {
    // The lookup searched the first missing level below the deepest name: a plain level
    // (no bus part, mark or wildcard) is made there without a second search.
    const LEVEL_RECORD& first = levels.front();
    std::string_view text = std::string_view(path).substr(first.m_offset, first.m_length);
    if (!first.m_wildcard && text.find('[') == text.npos && !VYR_COMP_PARSER(text).has_mark()) {
      std::string level(text);
      VYR_INSTANCE_NAME* made = nullptr;
      // Runs without a search and without a list. A failure ends the call here; the general way
      // below is not tried as well.
      create_child_helper(deepest, level, flags, value, false, col, nullptr, &made, nullptr);
      if (made == nullptr) return nullptr;
      // The level just made must leave the list, or create_missing_levels would make it again
      // below itself. An empty list is fine: the name comes back with only the user mark applied.
      levels.erase(levels.begin());
      return create_missing_levels(made, path, levels, flags, value, col);
    }
  }
  if (name == nullptr)
    return create_missing_levels(deepest ? deepest : root, path, levels, flags, value, col);
  // A name that existed already takes over only the user-entered mark; the other flags and the
  // value are not applied to it.
  if (flags.m_flag & FLAG::USER_ENTERED) name->get_flag().set_flag(FLAG::USER_ENTERED);
  return name;
}

// Makes the levels in list order, each below the one before, and returns the last. The first
// failure returns null and keeps the levels made so far. With no levels the reached name itself is
// returned.
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_missing_levels(
    VYR_INSTANCE_NAME* reached, const std::string& path,
    const VYR_PRV_MISSING_PATHS_ARG::LEVEL_VEC& levels, VYR_INSTANCE_NAME_FLAG flags,
    uint32_t value, VYR_SOURCE_COMPONENT_COL* col, bool first_missed) {
  VYR_ASSERT_TEXT(reached != nullptr, "root != 0");
  VYR_INSTANCE_NAME* name = reached;
  std::string text;
  for (const LEVEL_RECORD& level : levels) {
    text.assign(path, level.m_offset, level.m_length);
    VYR_INSTANCE_NAME* out = nullptr;
    // Compares addresses, as two levels may have equal text. Only the first level was searched by
    // the caller.
    const bool missed = first_missed && &level == &levels.front();
    if (level.m_wildcard) {
      create_child_helper(name, text, flags, value, false, col, nullptr, &out, nullptr);
    } else if (missed && !has_wildcard(text) && !VYR_COMP_PARSER(text).has_mark()) {
      // create_child without the search the caller has just made.
      create_child_helper(name, text, flags, value, true, col, nullptr, &out, nullptr, true);
    } else {
      // Searching first: a missing bus member's group may exist already.
      out = create_child(name, text, flags, value, true, col);
    }
    if (out == nullptr) return nullptr;
    name = out;
  }
  if (flags.m_flag & FLAG::USER_ENTERED) name->get_flag().set_flag(FLAG::USER_ENTERED);
  return name;
}

// Makes one level and returns its single name. No list is passed on, so a numeric slice gives
// null. With a mark, the part before it is found or made as the base, and the flags and value go
// to the base only.
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_child(VYR_INSTANCE_NAME* parent,
                                                   const std::string& level,
                                                   VYR_INSTANCE_NAME_FLAG flags, uint32_t value,
                                                   bool search_first,
                                                   VYR_SOURCE_COMPONENT_COL* col) {
  VYR_INSTANCE_NAME* out = nullptr;
  VYR_COMP_PARSER parser(level);
  if (has_wildcard(level) || !parser.has_mark()) {
    create_child_helper(parent, level, flags, value, search_first, col, nullptr, &out, nullptr);
    return out;
  }
  std::string text(parser.get_before_mark());
  VYR_INSTANCE_NAME* base = nullptr;
  if (!create_child_helper(parent, text, flags, value, true, col, nullptr, &base, nullptr) ||
      base == nullptr)
    return nullptr;
  // The string can be used again because the parser was built on level, not on it.
  text.assign(parser.get_after_mark());
  std::string buffer;
  return make_synthesized(base, text, &buffer);
}

// On true, either *out is the one name or, for a numeric slice, *out is null and created holds the
// members. With text_missed the caller vouches that the parent has no child of this text: the
// search is skipped here, but search_first still reaches the lookup of a bus group.
bool VYR_INSTANCE_NAME::create_child_helper(VYR_INSTANCE_NAME* parent, const std::string& text,
                                            VYR_INSTANCE_NAME_FLAG flags, uint32_t value,
                                            bool search_first, VYR_SOURCE_COMPONENT_COL* col,
                                            VYR_HASH_MAP_OF_INAME* cache, VYR_INSTANCE_NAME** out,
                                            VYR_INAME_VEC* created, bool text_missed) {
  *out = nullptr;
  if (created) created->clear();
  VYR_ASSERT_TEXT(parent != nullptr, "parent != 0");
  if (search_first && !text_missed) {
    // A child found here is returned as it is: its flags stay unchanged and it is not filed in the
    // cache.
    if (VYR_INSTANCE_NAME* child = parent->find_in_children(std::string_view(text))) {
      *out = child;
      return true;
    }
  }
  VYR_NAME_SERVICE* service = parent->get_name_service();
  VYR_ASSERT_TEXT(service != nullptr, "service");
  bool wild = has_wildcard(text);
  // A text with a leading dot becomes a port. It needs no component, so it is finished here and
  // marked combinatorial whatever the flags say.
  if (!wild && !text.empty() && text[0] == '.') {
    VYR_INSTANCE_SCHEMA* schema = service->create_port_instance_schema(text, nullptr, nullptr);
    VYR_INSTANCE_NAME* port = create_normal_name(nullptr, parent, schema, flags);
    if (port == nullptr) return false;
    port->get_flag().set_combinatorial(true);
    file_in_cache(cache, port);
    *out = port;
    return true;
  }

  // Entity and instance parts.
  std::string entity;
  std::string_view instance;
  bool primitive = false;
  bool top_entity = false;
  // "ent:u1" splits into the entity "ent" and the instance "u1". A wildcard text or one starting
  // with a backslash is not split, since a colon in it may belong to the name.
  size_t separator = wild || (!text.empty() && text[0] == '\\')
                         ? std::string::npos
                         : VYR_HLEVEL::find_entity_instance_separator(text.data(), text.size());
  if (separator == std::string::npos) {
    std::string& identifier = scratch();
    parent->get_identifier(&identifier);
    // Below a parent without an identifier the whole text is an entity and the instance stays
    // empty. Below any other parent the text is the instance, and the component is the one with
    // the empty name, made as a primitive if absent.
    if (identifier.empty()) {
      entity = text;
      top_entity = true;
    } else {
      instance = text;
      primitive = true;
    }
  } else {
    entity.assign(text, 0, separator);
    instance = std::string_view(text).substr(separator + 1);
    primitive = vyr_primitive_table.get_primitive_enum(entity.c_str()) != 0;
  }
  if (col == nullptr) col = service->get_components();
  VYR_ASSERT_TEXT(col != nullptr, "col != 0");
  VYR_SOURCE_COMPONENT* comp = col->find(entity.c_str());
  // A top-level entity must not settle for a primitive of the same name, so a component is created
  // for it. If that yields nothing, the primitive found before is kept.
  if (comp == nullptr || (top_entity && comp->is_primitive())) {
    VYR_SOURCE_COMPONENT* made =
        col->create(entity.c_str(), primitive ? VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE
                                              : VYR_SOURCE_COMPONENT::TYPE_IP);
    if (made != nullptr) comp = made;
  }
  VYR_ASSERT_TEXT(comp != nullptr, "comp != 0");

  // Bus elements and slices; any other level is a plain name. The group's own level (a
  // nested call) parses into a level of its own.
  LEVEL_SLOT slot;
  VYR_HLEVEL& level = slot.level();
  std::string plain;
  // Without a bracket a level can be neither an element nor a slice.
  if (!wild && instance.find('[') != std::string_view::npos) {
    level.set_hlevel(instance, VYR_HLEVEL::MIXED_LANGUAGE, true);
    if (level.is_valid() && level.is_vector() && level.get_dimension() < 3) {
      size_t count = level.get_dimension();
      int index = 0;
      bool numeric = true;
      // This pass only checks that all indexes are numbers; otherwise the text, brackets included,
      // becomes a plain name below. With one dimension index is left holding the member's index,
      // which the short way further down relies on.
      for (size_t d = 0; d < count && numeric; ++d)
        numeric = read_number(level.get_index(d).c_str(), false, &index);
      if (numeric) {
        // The place the missed search of the text ended, where a new member goes, outlives a
        // group lookup that changes nothing.
        VYR_MAP_OF_INSTANCE_NAME* siblings = text_missed && count == 1 && !vyr_iname_key_to_position
                                                 ? parent->get_m_children()
                                                 : nullptr;
        VYR_NAME_ITERATOR place = siblings ? siblings->insert_hint() : VYR_NAME_ITERATOR();
        bool untouched = false;
        // The group is found or made first, as members are reached only through it.
        VYR_INSTANCE_NAME* group = create_group_helper(parent, flags, value, search_first, &level,
                                                       comp, col, cache, &untouched);
        if (group == nullptr) return false;
        uint32_t dimensions = group->size_dimension();
        // A group of one dimension refuses a level with two indexes, such as "u[1][2]", and the
        // message carries the group schema's location when there is one.
        if (count == 0 || count > dimensions) {
          const VYR_INSTANCE_SCHEMA* schema = group->get_schema();
          const MSG_LOCATION_SCHEMA* location = schema ? schema->get_location() : nullptr;
          post_and_delete(vyr_msg_incompatible_bus_dimensions(text.c_str(), int32_t(dimensions)),
                          schema ? schema->schema_name()->c_str() : "", location);
          return false;
        }
        VYR_INSTANCE_NAME* member = group;
        if (siblings && untouched && group->get_iname_type() != INAME_SYNTHESIZED &&
            absent_member_text(group, index, vyr_iname_level_key(text))) {
          // The member's text is the one the search missed, in a map nothing changed since.
          siblings->restore_insert_hint(place);
          // Asks for the member without another lookup, which is valid only while all the
          // conditions above hold: same map, same end position, same text.
          member = group->get_absent_member(index);
          file_in_cache(cache, member);
        } else {
          // Takes the indexes from dimension count - 1 down to 0, and the result of each step is
          // the group of the next. A null member ends the walk.
          for (size_t d = count; d-- > 0 && member != nullptr;) {
            read_number(level.get_index(d).c_str(), false, &index);
            member = member->get_member(index);
            file_in_cache(cache, member);
          }
        }
        if (member == nullptr) return false;
        finish_flags(member, flags);
        *out = member;
        return true;
      }
    } else if (level.is_valid() && level.is_slice() && level.get_range_dimension() < 3) {
      // A slice stands for several names, so a caller without a list gets a failure before
      // anything is made in the tree.
      if (created == nullptr) return false;
      vyr_debug_msg("Found slice name string: %s", text.c_str());
      VYR_INSTANCE_NAME* group = nullptr;
      bool right_failed = false;
      bool all_numeric = true;
      for (size_t d = level.get_range_dimension(); d-- > 0;) {
        int left = 0;
        int right = 0;
        // An open bound counts as 0 here, unlike an element's index, where empty text is refused.
        bool left_ok = read_number(level.get_left_range(d).c_str(), true, &left);
        bool right_ok = !right_failed &&
                        read_number(level.get_right_range(d).c_str(), true, &right);
        // Once a right bound fails, the remaining dimensions are skipped too, as their right
        // bounds are no longer read.
        if (!right_ok) right_failed = true;
        if (!left_ok || !right_ok) {
          all_numeric = false;
          continue;
        }
        // One group serves all ranges and is made only when a numeric range turns up, so a slice
        // without one makes no group.
        if (group == nullptr) {
          group = create_group_helper(parent, flags, value, search_first, &level, comp, col, cache);
          if (group == nullptr) return false;
        }
        std::string group_path;
        group->get_short_hpath(&group_path, VYR_HPATH_FORMAT_DEFAULT);
        // Both ends are included and the order follows the text: [3:1] gives 3, 2, 1, [1:3] gives
        // 1, 2, 3 and [2:2] gives one member.
        int step = left <= right ? 1 : -1;
        for (int64_t i = left;; i += step) {
          vyr_debug_msg("Expanding  %s[%d]", group_path.c_str(), int(i));
          VYR_INSTANCE_NAME* member = group->get_member(int(i));
          if (member != nullptr) {
            created->push_back(member);
            file_in_cache(cache, member);
          }
          if (i == right) break;
        }
      }
      if (all_numeric) return true;
      // A range that is not numeric falls back to the level's instance text as a plain name. It is
      // searched for even without search_first, since the caller's promise was about the full
      // text, not this one.
      plain.assign(level.get_instance().c_str());
      if (VYR_INSTANCE_NAME* child = parent->find_in_children(std::string_view(plain))) {
        *out = child;
        return true;
      }
      // The view refers to plain, which is declared outside this block so that it is still alive
      // when instance_text is copied.
      instance = plain;
    }
  }
  // A plain name; a caller that does not search first guarantees that it is new.
  VYR_INSTANCE_SCHEMA* schema;
  std::string instance_text(instance);
  if (flags.m_flag & FLAG::USER_ENTERED) {
    schema = service->create_group_instance_schema(instance_text, 2, comp, nullptr);
  } else {
    schema = service->create_component_instance_schema(instance_text, comp, nullptr, nullptr);
  }
  VYR_INSTANCE_NAME* name = create_normal_name(nullptr, parent, schema, flags);
  if (name == nullptr) {
    std::string parent_path;
    parent->get_short_hpath(&parent_path, VYR_HPATH_FORMAT_DEFAULT);
    std::string message = "Attempted to created duplicate name " + parent_path + "|" +
                          instance_text;
    // A null name is reported as a duplicate, with the parent's path and the instance text.
    VYR_INTERNAL_ERROR(message.c_str());
  }
  finish_flags(name, flags);
  file_in_cache(cache, name);
  *out = name;
  return true;
}

// Finds or makes the name that holds a bus's members and makes sure that it has a group schema.
// Returns null only if the name cannot be made. *untouched is not written in that case.
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_group_helper(
    VYR_INSTANCE_NAME* parent, VYR_INSTANCE_NAME_FLAG flags, uint32_t value, bool search_first,
    const VYR_HLEVEL* level, VYR_SOURCE_COMPONENT* comp, VYR_SOURCE_COMPONENT_COL* col,
    VYR_HASH_MAP_OF_INAME* cache, bool* untouched) {
  std::string text;
  // A real component goes in front as "comp:inst", the form create_child_helper splits again; a
  // primitive's name is left out.
  if (comp != nullptr && !comp->is_primitive()) {
    text.assign(comp->get_component_name().c_str());
    text.push_back(':');
  }
  text.append(level->get_instance().c_str());
  // The lookup create_child_helper starts with, made here to tell a found group apart.
  VYR_INSTANCE_NAME* name = search_first ? parent->find_in_children(std::string_view(text))
                                         : nullptr;
  const bool found = name != nullptr;
  // search_first is passed twice: as the last argument it says that the search has just missed, so
  // the nested call does not repeat it.
  if (!found && (!create_child_helper(parent, text, flags, value, search_first, col, cache, &name,
                                      nullptr, search_first) ||
                 name == nullptr))
    return nullptr;
  VYR_INSTANCE_SCHEMA* schema = name->get_schema();
  VYR_GROUP_INSTANCE_SCHEMA* group = schema ? schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA()
                                            : nullptr;
  // A found group keeps its schema: the parent's children stay as they were.
  if (untouched) *untouched = found && group != nullptr;
  // A name made as a plain component, or found as one, becomes a group by swapping its schema. The
  // name object and its identifier stay, so pointers to the name still hold.
  if (group == nullptr) {
    VYR_ASSERT_TEXT(parent != nullptr, "parent");
    VYR_NAME_SERVICE* service = parent->get_name_service();
    VYR_ASSERT_TEXT(service != nullptr, "service");
    std::string identifier(schema ? schema->schema_name()->c_str() : "");
    group = service->create_group_instance_schema(identifier, 1, comp, nullptr);
    VYR_ASSERT_TEXT(group != nullptr, "new_group_inst_schema != 0");
    name->set_schema(group);
  }
  // Must follow the nested call, whose finish_flags has cleared this mark on a new name.
  name->get_flag().set_flag(FLAG::GROUP);
  // A group from the source keeps the type it already has; any other group, or one of unknown
  // type, is set to the component type.
  if (!name->check_flag(FLAG::FROM_SOURCE) ||
      group->get_type() == VYR_GROUP_INSTANCE_SCHEMA::GROUP_TYPE_UNKNOWN)
    group->set_type(VYR_GROUP_INSTANCE_SCHEMA::GROUP2_OF_COMPONENTS);
  return name;
}

// ---------------------------------------------------------------------------------------
// Synthesized front ends

VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_synthesized_name(VYR_INSTANCE_NAME* name,
                                                              const std::string& text,
                                                              bool numbered, bool do_search) {
  return VYR_SYN_INSTANCE_NAME::create_synthesized_name(name, text, numbered, do_search);
}

VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_unique_synthesized_name(VYR_INSTANCE_NAME* name,
                                                                     const std::string& text) {
  // Numbered and without a search, so the call does not ask for an existing name to be reused.
  return VYR_SYN_INSTANCE_NAME::create_synthesized_name(name, text, true, false);
}

VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_synthesized_name_no_lookup(VYR_INSTANCE_NAME* name,
                                                                        std::string* unit_name) {
  VYR_INSTANCE_NAME* made =
      VYR_SYN_INSTANCE_NAME::create_synthesized_name(name, std::string(), true, false);
  // The text is emptied even if no name was made, so the caller does not read an old value.
  if (unit_name != nullptr) {
    unit_name->clear();
    const VYR_INSTANCE_SCHEMA* schema = made ? made->get_schema() : nullptr;
    if (schema != nullptr) unit_name->assign(schema->schema_name()->c_str());
  }
  return made;
}

VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_synthesized_name(VYR_INSTANCE_NAME* name,
                                                            const std::string& text,
                                                            bool numbered) {
  std::string buffer;
  VYR_INSTANCE_NAME* original = name->get_original_iname();
  // When name is itself derived from another one, an unnumbered search needs the whole synthesized
  // text: with "a" already on the name, "b" is looked up as "ab".
  if (!numbered && original != nullptr && original != name) {
    std::string prefixed;
    name->append_synthesized_text(&prefixed);
    prefixed.append(text);
    return VYR_SYN_INSTANCE_NAME::find_synthesized_name(name, prefixed, &buffer, numbered);
  }
  return VYR_SYN_INSTANCE_NAME::find_synthesized_name(name, text, &buffer, numbered);
}

std::string& VYR_INSTANCE_NAME::get_syn_string_name(VYR_INSTANCE_NAME* name, int id,
                                                    bool short_path, std::string* text) {
  return VYR_SYN_INSTANCE_NAME::get_syn_string_name(name, id, short_path, text);
}

// ---------------------------------------------------------------------------------------
// Path cache

VYR_HASH_MAP_OF_INAME::VYR_HASH_MAP_OF_INAME() = default;
VYR_HASH_MAP_OF_INAME::VYR_HASH_MAP_OF_INAME(const VYR_HASH_MAP_OF_INAME& other)
    : m_map(other.m_map), m_key(other.m_key) {}
VYR_HASH_MAP_OF_INAME& VYR_HASH_MAP_OF_INAME::operator=(const VYR_HASH_MAP_OF_INAME& other) {
  if (this != &other) {
    m_map = other.m_map;
    m_key = other.m_key;
  }
  return *this;
}
VYR_HASH_MAP_OF_INAME::~VYR_HASH_MAP_OF_INAME() = default;

// Drops from each level everything up to its first colon outside brackets and keeps all bars.
// "e:top|f:u[3:0]" becomes "top|u[3:0]": the colon in the range is inside brackets. The key is
// cleared first, so path must not be a view of it.
void VYR_HASH_MAP_OF_INAME::filter_entity_hpath_copy(std::string_view path, std::string* key) {
  key->clear();
  size_t start = 0;
  // Reaching the size is allowed, so an empty last level is handled as well: "a|" stays "a|".
  while (start <= path.size()) {
    size_t end = path.find('|', start);
    if (end == std::string_view::npos) end = path.size();
    size_t keep = start;
    // A level starting with a backslash is copied whole, because a colon in it is part of the
    // name.
    if (end > start && path[start] != '\\') {
      bool bracket = false;
      for (size_t i = start; i < end; ++i) {
        char c = path[i];
        if (c == '(' || c == '[' || c == '{') {
          bracket = true;
        } else if (c == ')' || c == ']' || c == '}') {
          bracket = false;
        } else if (c == ':' && !bracket) {
          keep = i + 1;
          break;
        }
      }
    }
    key->append(path.data() + keep, end - keep);
    if (end == path.size()) break;
    key->push_back('|');
    start = end + 1;
  }
}

// Leaves the filtered key in m_key, which insert reads right afterwards.
bool VYR_HASH_MAP_OF_INAME::add(std::string_view path, VYR_INSTANCE_NAME* name) {
  filter_entity_hpath_copy(path, &m_key);
  return m_map.insert(m_key, name);
}

std::pair<VYR_HASH_MAP_OF_INAME::iterator, bool> VYR_HASH_MAP_OF_INAME::insert(
    std::string_view path, VYR_INSTANCE_NAME* name) {
  bool inserted = add(path, name);
  // Looks the entry up again by the key that add left behind, so the iterator points at it whether
  // or not it was new.
  return {iterator(&m_map, m_map.bucket_of(m_key), m_map.find_node(m_key)), inserted};
}

// Unlike add, this replaces the name when the key is already there.
void VYR_HASH_MAP_OF_INAME::set(std::string_view path, VYR_INSTANCE_NAME* name) {
  filter_entity_hpath_copy(path, &m_key);
  m_map.insert_or_overwrite(m_key, name);
}

// Accepts paths with or without entity parts, since both reduce to the same key. Even a lookup
// writes m_key, so one map cannot be searched by two threads at once.
VYR_HASH_MAP_OF_INAME::iterator VYR_HASH_MAP_OF_INAME::find(std::string_view path) {
  filter_entity_hpath_copy(path, &m_key);
  MAP::NODE* node = m_map.find_node(m_key);
  return node != nullptr ? iterator(&m_map, m_map.bucket_of(m_key), node) : m_map.end();
}

// ---------------------------------------------------------------------------------------
// Synthesized text after the mark

VYR_SYN_COMP_PARSER::VYR_SYN_COMP_PARSER(std::string_view text)
    : m_dot_pos(text.find('.')), m_underscore_pos(text.rfind('_')), m_text(text) {}

// The part before the last underscore: "12" for "12_a.b", and the whole text when there is no
// underscore.
std::string_view VYR_SYN_COMP_PARSER::get_synthesized_name() const {
  return m_underscore_pos == npos ? m_text : m_text.substr(0, m_underscore_pos);
}

// An id needs a dot somewhere in the text and only digits before the last underscore. "12_a.b"
// gives 12; "12_a" has no dot and "12.3" has no underscore, so its digits test meets the dot: both
// give -1. So does a number above the int range.
int VYR_SYN_COMP_PARSER::get_synthesized_id() const {
  if (m_dot_pos == npos) return -1;
  std::string_view digits = get_synthesized_name();
  if (digits.empty()) return -1;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    if (value > INT32_MAX) return -1;
  }
  return int(value);
}

// ---------------------------------------------------------------------------------------
// Argument block

void VYR_CREATE_NAME_INFO::init(VYR_INSTANCE_NAME* root, const std::string* hpath,
                                VYR_INSTANCE_NAME_FLAG flags, uint32_t value, bool search_first) {
  // The path is kept as a pointer, so the string must outlive every create_name call made with
  // this block. The component collection and the cache are not touched here.
  m_root = root;
  m_hpath = hpath;
  m_flags = flags;
  m_value = value;
  m_search_first = search_first;
}

void VYR_CREATE_NAME_INFO::init(VYR_SOURCE_COMPONENT_COL* col, VYR_INSTANCE_NAME* root,
                                const std::string* hpath, VYR_INSTANCE_NAME_FLAG flags,
                                uint32_t value, bool search_first) {
  m_col = col;
  init(root, hpath, flags, value, search_first);
  // Without a collection the one of the root's name service is used. If that is missing too, m_col
  // stays null and create_child_helper asks the parent's service instead.
  if (m_col == nullptr && root != nullptr) {
    VYR_NAME_SERVICE* service = root->get_name_service();
    if (service != nullptr) m_col = service->get_components();
  }
}
