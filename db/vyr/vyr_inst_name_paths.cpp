// Paths of names (full, to the tree root, relative, short), depth, lookups of descendants by
// path, comparison, and the options that entity-level assignments give a name.
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "lodeasgn/mrv_tables.h"
#include "pyr_basics/pyr_basics.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_asgn_sys.h"
#include "vyr_assert.h"
#include "vyr_hpath_sys.h"
#include "vyr_inst_name_impl.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_options_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

bool hide_entity_setting() {
  // Read at the first call and kept for the life of the process, so a later change of the setting
  // has no effect on paths.
  static const bool on = cfg_is_on("vyr_hide_entity_name", false);
  return on;
}

// Entity display and separator of a print format.
void format_rule(VYR_HPATH_FORMAT_TYPE format, bool* show_entity, char* separator) {
  *separator = '|';
  switch (format) {
    case VYR_HPATH_FORMAT_NO_ENTITY: *show_entity = false; break;
    case VYR_HPATH_FORMAT_WITH_ENTITY: *show_entity = true; break;
    case VYR_HPATH_FORMAT_SLASH:
      *show_entity = false;
      *separator = '/';
      break;
    // The default format shows entities when vyr_get_show_entity_in_hpath says so, and the hide
    // setting overrules it. The three formats above depend on neither.
    default: *show_entity = !hide_entity_setting() && vyr_get_show_entity_in_hpath(); break;
  }
}

// A macrofunction instance shows its entity only when entities are shown; every other
// name prints its schema's identifier.
void append_displayed(const VYR_INSTANCE_NAME* name, bool show_entity, std::string* text) {
  const VYR_INSTANCE_SCHEMA* schema = name->get_schema();
  if (!schema) return;
  if (!show_entity && name->is_macrofunction())
    text->append(schema->schema_name()->c_str());
  else
    schema->append_identifier(text);
}

bool own_identifier_empty(const VYR_INSTANCE_NAME* name) {
  const VYR_INSTANCE_SCHEMA* schema = name->get_schema();
  return !schema || schema->schema_name()->empty();
}

// The full path, restarting at action-point roots unless to_root.
void append_full_path(const VYR_INSTANCE_NAME* name, bool to_root, std::string* path) {
  VYR_INSTANCE_NAME* parent = name->get_m_parent();
  const VYR_INSTANCE_SCHEMA* schema = name->get_schema();
  // The parent's path is built first and this level is added after it. For a visible t over a root
  // r over x, with plain identifiers, the result is "|r|x", and with to_root "|t|r|x".
  if (parent && (to_root || !name->is_root())) {
    append_full_path(parent, to_root, path);
    if (!schema) return;
    // Every schema kind's path suffix.
    path->push_back('|');
  } else {
    path->clear();
    // An invisible start writes no separator, so the next level's separator opens the path: a top
    // with an empty identifier over a gives "|a" and not "||a".
    if (!name->is_invisible()) path->push_back('|');
    if (!schema) return;
  }
  schema->append_identifier(path);
}

// Upper bound of the short path's length: identifiers, entities and separators.
size_t short_path_estimate(const VYR_INSTANCE_NAME* name, const VYR_INSTANCE_NAME* top) {
  size_t size = 0;
  // The walk stops short of top, which the short path leaves out. The sum is used for reserve
  // alone, so a wrong estimate would cost a reallocation and not change the text.
  for (const VYR_INSTANCE_NAME* cur = name; cur && cur != top; cur = cur->get_m_parent()) {
    const VYR_INSTANCE_SCHEMA* schema = cur->get_schema();
    if (!schema) continue;
    size += schema->schema_name()->size() + 2;
    const VYR_IDENTIFIER* entity = schema->get_component_name();
    if (entity) size += entity->size();
  }
  return size;
}

// What this name adds to its parent's path towards the ancestor.
inline std::string& append_level(const VYR_INSTANCE_NAME* self, const VYR_INSTANCE_NAME* parent,
                                 const VYR_INSTANCE_NAME* ancestor, std::string* path,
                                 bool include_ancestor, bool show_entity, char separator) {
  // Three cases meet here. A level below the ancestor adds to the text; a root or parentless name
  // that is not the ancestor starts the text afresh; the ancestor itself supplies the beginning,
  // or nothing when it is not included.
  if (self != ancestor) {
    const VYR_INSTANCE_SCHEMA* schema = self->get_schema();
    if (parent && !self->is_root()) {
      if (schema) {
        // Right below the ancestor a separator is due only if the ancestor printed something. For
        // an ancestor A that is no root, with b below it and c below b, including A gives "A|b|c"
        // and leaving it out gives "b|c", without a leading separator.
        bool below_ancestor = parent == ancestor;
        if (!below_ancestor ||
            (include_ancestor && (show_entity || !own_identifier_empty(ancestor))))
          path->push_back(separator);
      }
    } else if (parent == ancestor || !schema || self->is_invisible()) {
      // Text from the levels above is dropped, because this name begins its own path. It gets no
      // leading separator when the ancestor is its direct parent, when it has no schema or when it
      // is invisible.
      path->clear();
    } else {
      path->assign(1, separator);
    }
    append_displayed(self, show_entity, path);
  } else if (include_ancestor) {
    path->clear();
    const VYR_INSTANCE_SCHEMA* schema = self->get_schema();
    if (!show_entity) {
      // Without entities, a root ancestor with an empty name writes nothing at all, where a
      // separator alone would look like an empty first level.
      if (self->is_root() && !own_identifier_empty(self)) path->push_back(separator);
      if (schema) schema->append_unit_name(path);
    } else {
      if (self->is_root()) path->push_back(separator);
      if (schema) schema->append_identifier(path);
    }
  }
  return *path;
}

bool equal_text(std::string_view a, std::string_view b, bool case_sensitive) {
  // Lengths are compared first, so one size bounds the comparison of both texts. The views can
  // point into the middle of a path, where no terminator marks the end of a level.
  if (a.size() != b.size()) return false;
  if (case_sensitive) return a == b;
  return gen_strnicmp(a.data(), b.data(), a.size()) == 0;
}

bool has_option_on(const VYR_ASSIGNMENT* asgn, const VYR_OPTION_TARGET* target) {
  // A null target has no option, which lets generate_option ask about a schema that may be
  // missing.
  if (!target) return false;
  for (auto it = asgn->begin_generated_option(); it != asgn->end_generated_option(); ++it) {
    if (*it && (*it)->get_target() == target) return true;
  }
  return false;
}

const VYR_ASSIGNMENT::FLAG_ENUM kFlag6 = static_cast<VYR_ASSIGNMENT::FLAG_ENUM>(6);

// Offers every assignment applied to the component to the name; options made are
// appended, and so are the assignments that made one when asked.
void offer_applied(VYR_INSTANCE_NAME* name, VYR_SOURCE_COMPONENT* component, bool skip_flag6,
                   VYR_OPTION_LIST* options, VYR_ASGN_LIST* producers) {
  VYR_ASSIGNMENT_TARGET* target = component->get_assignment_target();
  if (!target) return;
  // Collected first: making an option must not disturb the walk.
  VYR_ASGN_LIST applied;
  for (auto it = target->begin_applied_asgn(); it != target->end_applied_asgn(); ++it)
    applied.push_back(*it);
  // Both buffers are lent to each generate_option call so that their memory is reused; what they
  // hold between calls is not read here.
  std::string entity, instance;
  // The walk waits on memory: each assignment, then its record, is fetched ahead.
  const size_t count = applied.size();
  for (size_t i = 0; i < count; ++i) {
    // With 40 assignments, round 0 asks for number 32 and for the record of number 16. Calling
    // read_info 16 ahead touches an assignment whose own memory was asked for 16 rounds earlier,
    // except in the first rounds. The bounds tests stop the two fetches at rounds 8 and 24.
    if (i + 32 < count) __builtin_prefetch(applied[i + 32]);
    if (i + 16 < count) __builtin_prefetch(applied[i + 16]->read_info());
    VYR_ASSIGNMENT* asgn = applied[i];
    if (skip_flag6 && asgn->test_flag(kFlag6)) continue;
    VYR_OPTION* option = name->generate_option(asgn, &entity, &instance);
    if (!option) continue;
    options->push_back(option);
    if (producers) producers->push_back(asgn);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Paths

bool VYR_INSTANCE_NAME::is_invisible() const {
  const VYR_INSTANCE_SCHEMA* schema = get_schema();
  if (!schema) return true;
  const VYR_SOURCE_COMPONENT* component = schema->get_source_component();
  // With a component, its name alone decides: a name whose own identifier is empty is still
  // visible when its component has a name. The schema's name is asked only when there is no
  // component.
  if (component) return component->get_component_name().empty();
  return schema->schema_name()->empty();
}

std::string& VYR_INSTANCE_NAME::get_hierarchy_path(std::string* path) const {
  path->clear();
  append_full_path(this, false, path);
  return *path;
}

std::string VYR_INSTANCE_NAME::get_hierarchy_path() const {
  std::string path;
  get_hierarchy_path(&path);
  return path;
}

std::string& VYR_INSTANCE_NAME::get_hpath_to_root(std::string* path) const {
  path->clear();
  append_full_path(this, true, path);
  return *path;
}

std::string VYR_INSTANCE_NAME::get_hpath_to_root() const {
  std::string path;
  get_hpath_to_root(&path);
  return path;
}

std::string& VYR_INSTANCE_NAME::get_hierarchy_path(const VYR_INSTANCE_NAME* ancestor,
                                                   std::string* path, bool include_ancestor,
                                                   VYR_HPATH_FORMAT_TYPE format) const {
  bool show_entity = false;
  char separator = '|';
  format_rule(format, &show_entity, &separator);
  path->clear();
  return get_hierarchy_path_recurse(ancestor, path, include_ancestor, show_entity, separator);
}

std::string VYR_INSTANCE_NAME::get_hierarchy_path(const VYR_INSTANCE_NAME* ancestor,
                                                  bool include_ancestor) const {
  std::string path;
  get_hierarchy_path(ancestor, &path, include_ancestor, VYR_HPATH_FORMAT_DEFAULT);
  return path;
}

std::string& VYR_INSTANCE_NAME::get_hierarchy_path_recurse(const VYR_INSTANCE_NAME* ancestor,
                                                           std::string* path, bool include_ancestor,
                                                           bool show_entity, char separator) const {
  // This holds at each level because the recursion climbs before anything is written; the text is
  // added on the way back down. Callers from outside must clear the buffer first, as
  // get_hierarchy_path does.
  VYR_ASSERT_TEXT(path->empty(), "hpath->empty()");
  VYR_INSTANCE_NAME* parent = get_m_parent();
  // The climb ends at the ancestor, or at the top of the tree when the ancestor is not above this
  // name.
  if (this != ancestor && parent)
    parent->get_hierarchy_path_recurse(ancestor, path, include_ancestor, show_entity, separator);
  return append_level(this, parent, ancestor, path, include_ancestor, show_entity, separator);
}

const VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_short_hpath_top() const {
  const VYR_INSTANCE_NAME* cur = this;
  for (;;) {
    // The root test comes before the parent is read, so a root is its own top even when it has a
    // parent. A top's short path is empty, since the path is taken from below the top.
    if (cur->is_root()) return cur;
    const VYR_INSTANCE_NAME* parent = cur->get_m_parent();
    if (!parent) return cur;
    cur = parent;
  }
}

std::string& VYR_INSTANCE_NAME::get_short_hpath(std::string* path,
                                                VYR_HPATH_FORMAT_TYPE format) const {
  const VYR_INSTANCE_NAME* top = get_short_hpath_top();
  // Only an empty buffer is sized, which spares the estimating walk for a buffer that is reused
  // and has room from an earlier path.
  if (path->empty()) path->reserve(short_path_estimate(this, top));
  return get_hierarchy_path(top, path, false, format);
}

// Below its parent, a name that is not a root has the parent's short path, on the same top,
// followed by its own level.
std::string& VYR_INSTANCE_NAME::get_short_hpath_below(const VYR_INSTANCE_NAME* parent,
                                                      const std::string& parent_path,
                                                      const VYR_INSTANCE_NAME* parent_top,
                                                      std::string* path,
                                                      const VYR_INSTANCE_NAME** top,
                                                      VYR_HPATH_FORMAT_TYPE format) const {
  // path must not be the same string as parent_path, which is read after this clear.
  path->clear();
  // The shortcut holds only under the true parent and for a name that does not restart the path.
  // Otherwise the path and its top are worked out by the full walk.
  if (parent != get_m_parent() || is_root()) {
    *top = get_short_hpath_top();
    return get_short_hpath(path, format);
  }
  *top = parent_top;
  bool show_entity = false;
  char separator = '|';
  format_rule(format, &show_entity, &separator);
  path->assign(parent_path);
  // Parent path "b" and child c make "b|c". If the parent is its own top, its path is empty and it
  // equals parent_top, so c is added without a separator, just as in the full walk.
  return append_level(this, parent, parent_top, path, false, show_entity, separator);
}

std::string VYR_INSTANCE_NAME::get_short_hpath() const {
  std::string path;
  get_short_hpath(&path, VYR_HPATH_FORMAT_DEFAULT);
  return path;
}

uint32_t VYR_INSTANCE_NAME::get_hierarchy_depth() const {
  uint32_t depth = 0;
  // Counts the steps to the nearest root or, failing one, to the parentless name: a root has depth
  // 0, its child 1, a grandchild 2. A root below another name still has 0.
  for (const VYR_INSTANCE_NAME* cur = this; !cur->is_root();) {
    cur = cur->get_m_parent();
    if (!cur) break;
    ++depth;
  }
  return depth;
}

// Climbs to the parentless name and passes roots on the way, where get_short_hpath_top stops at
// the first.
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_root_iname() const {
  const VYR_INSTANCE_NAME* cur = this;
  while (VYR_INSTANCE_NAME* parent = cur->get_m_parent()) cur = parent;
  return const_cast<VYR_INSTANCE_NAME*>(cur);
}

// Compares the levels from the last one up the parents; the first level's own comparison
// does not decide. A path without levels names no start.
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_hpath_root(const std::string& path,
                                                     bool keep_level) const {
  VYR_HPATH_SPLITTER splitter;
  splitter.split(path);
  if (splitter.has_error()) {
    vyr_debug_msg("Warning: Encountered incorrect hpath: %s.", path.c_str());
    return nullptr;
  }
  if (splitter.size() == 0) return nullptr;
  const VYR_INSTANCE_NAME* cur = this;
  // For "a|b|c" asked of a name c, c and its parent b are compared and cur ends on the name above
  // b, which stands for a and is not compared. A one-level path compares nothing, and cur stays
  // this name.
  for (size_t i = splitter.size(); i-- > 0;) {
    if (!cur) return nullptr;
    if (i > 0) {
      VYR_COMP_PARSER parser(splitter.get_piece(i));
      std::string entity(parser.get_entity());
      std::string instance(parser.get_instance());
      if (!cur->is_equal_identifier(entity.c_str(), instance.c_str())) return nullptr;
      cur = cur->get_m_parent();
    }
  }
  VYR_INSTANCE_NAME* parent = cur->get_m_parent();
  // The starting level must have a parent even when keep_level asks for the level itself; a
  // parentless one gives null in both cases.
  if (!parent) return nullptr;
  return keep_level ? const_cast<VYR_INSTANCE_NAME*>(cur) : parent;
}

// ---------------------------------------------------------------------------------------
// Identifiers

std::string& VYR_INSTANCE_NAME::append_identifier(std::string* text) const {
  const VYR_INSTANCE_SCHEMA* schema = get_schema();
  return schema ? schema->append_identifier(text) : *text;
}

std::string& VYR_INSTANCE_NAME::append_identifier(std::string* text) {
  return static_cast<const VYR_INSTANCE_NAME*>(this)->append_identifier(text);
}

// Replaces the buffer's text, where the append methods add to it; without a schema the buffer is
// left empty.
std::string& VYR_INSTANCE_NAME::get_unit_name_str(std::string* buf) const {
  VYR_ASSERT_TEXT(buf != nullptr, "buf != 0");
  const VYR_INSTANCE_SCHEMA* schema = get_schema();
  if (schema)
    buf->assign(schema->schema_name()->c_str());
  else
    buf->clear();
  return *buf;
}

const VYR_IDENTIFIER* VYR_INSTANCE_NAME::get_unit_name() const {
  const VYR_INSTANCE_SCHEMA* schema = get_schema();
  return schema ? schema->get_unit_name() : nullptr;
}

std::string& VYR_INSTANCE_NAME::append_unit_name(std::string* text) const {
  const VYR_INSTANCE_SCHEMA* schema = get_schema();
  return schema ? schema->append_unit_name(text) : *text;
}

VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_linked_parent() const {
  VYR_INSTANCE_NAME* parent = get_parent();
  if (!parent) return nullptr;
  VYR_NAME_SERVICE* service = get_name_service();
  if (!service) return parent;
  // The kinds are tried in rising order and the first one that has a link wins. With no link the
  // ordinary parent is the answer.
  for (uint32_t kind = 0; kind < VYR_AP_INST_NAME_SERVICE::EXTERNAL_SYNONYM_KINDS; ++kind) {
    VYR_INSTANCE_NAME* linked = service->get_external_synonym(parent->get_name_id(), kind);
    if (linked) return linked;
  }
  return parent;
}

// ---------------------------------------------------------------------------------------
// Lookup by path

VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_in_descendants(const std::string& path,
                                                          bool include_self) const {
  return find_in_descendants(path, nullptr, nullptr, include_self, nullptr);
}

namespace {

// The level list of one lookup: the thread's buffer while the lookup runs, handed back for
// the next one (a nested lookup finds it taken and starts an empty list).
class LEVEL_LIST {
 public:
  LEVEL_LIST() {
    // The swap leaves the spare empty while this object lives, so a nested lookup cannot overwrite
    // the levels in use. Old levels may come along with the memory, hence the clear.
    m_levels.swap(spare());
    m_levels.clear();
  }
  // Hands the memory back. After a nested lookup the spare holds the inner list; the outer one
  // then takes its place, and the inner list is freed with this object.
  ~LEVEL_LIST() { spare().swap(m_levels); }
  LEVEL_LIST(const LEVEL_LIST&) = delete;
  LEVEL_LIST& operator=(const LEVEL_LIST&) = delete;
  VYR_PRV_MISSING_PATHS_ARG::LEVEL_VEC& levels() { return m_levels; }

 private:
  static VYR_PRV_MISSING_PATHS_ARG::LEVEL_VEC& spare() {
    // One buffer per thread, so lookups on different threads share no list and need no lock.
    thread_local VYR_PRV_MISSING_PATHS_ARG::LEVEL_VEC buffer;
    return buffer;
  }
  VYR_PRV_MISSING_PATHS_ARG::LEVEL_VEC m_levels;
};

}  // namespace

VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_in_descendants(const std::string& path,
                                                          VYR_PRV_MISSING_PATHS_ARG* missing,
                                                          VYR_INSTANCE_NAME** deepest,
                                                          bool include_self,
                                                          VYR_SOURCE_COMPONENT_COL*) const {
  typedef VYR_PRV_MISSING_PATHS_ARG::LEVEL LEVEL;
  // A wildcard or a synthesized mark makes the rest of the path one level.
  const size_t size = path.size();
  const size_t wildcard = vyr_first_wildcard(path);
  // A mark makes its level the last one, so only the first mark of the path counts.
  const size_t mark = path.find('~');
  LEVEL_LIST list;
  VYR_PRV_MISSING_PATHS_ARG::LEVEL_VEC& levels = list.levels();
  for (size_t start = (size != 0 && path[0] == '|') ? 1 : 0; start < size;) {
    size_t end = path.find('|', start);
    if (end == std::string::npos) end = size;
    bool wild = wildcard != std::string::npos && wildcard < end;
    // In "|a|b~1|c" the first level is "a" at offset 1. The second starts at 3 and holds the mark
    // at 4, so it runs to the end of the path as "b~1|c" with length 5, and the split is over.
    if (wild || (mark != std::string::npos && mark >= start && mark < end)) end = size;
    if (end == start) break;
    // A level is an offset and a length into path, not a copy of the text, so levels handed out
    // through missing can be read only together with the same path.
    levels.push_back(LEVEL{static_cast<uint32_t>(start), static_cast<uint32_t>(end - start), wild});
    start = end + 1;
  }
  VYR_PRV_MISSING_PATHS_ARG::LEVEL_VEC* missing_levels = missing ? missing->m_levels : nullptr;
  if (missing_levels) missing_levels->clear();
  VYR_INSTANCE_NAME* self = const_cast<VYR_INSTANCE_NAME*>(this);
  if (deepest) *deepest = self;
  if (levels.empty()) return nullptr;

  auto level_text = [&](size_t i) {
    return std::string_view(path).substr(levels[i].m_offset, levels[i].m_length);
  };
  size_t next = 0;
  if (include_self) {
    std::string identifier;
    get_identifier(&identifier);
    // With include_self the first level must be this name itself. An empty identifier cannot
    // appear as a level, so in that case the first level is looked up among the children.
    if (!identifier.empty()) {
      const VYR_INSTANCE_SCHEMA* schema = get_schema();
      bool case_sensitive = schema && schema->get_is_case_sensitive();
      if (!equal_text(level_text(0), identifier, case_sensitive)) {
        if (missing_levels) missing_levels->assign(levels.begin(), levels.end());
        // A mismatch at the start leaves no name to continue from: deepest is null and all levels
        // count as missing.
        if (deepest) *deepest = nullptr;
        return nullptr;
      }
      next = 1;
    }
  }
  VYR_INSTANCE_NAME* cur = self;
  VYR_INSTANCE_NAME* last_searched = self;
  for (; next < levels.size(); ++next) {
    // Remembers the name whose children are searched, because cur becomes null when the search
    // fails.
    last_searched = cur;
    cur = cur->find_in_children(level_text(next));
    if (!cur) break;
  }
  // For "a|b|c" below this name, with a and b there and c not, the result is null, deepest is b
  // and the missing levels are just c. If c exists too, deepest and the missing levels are the
  // same, and only the return value tells the cases apart.
  if (deepest) *deepest = last_searched;
  if (missing_levels) {
    if (cur)
      missing_levels->push_back(levels.back());
    else
      missing_levels->assign(levels.begin() + static_cast<ptrdiff_t>(next), levels.end());
  }
  return cur;
}

VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_closest_ancestor_matching_wildcard(
    const VYR_INSTANCE_NAME* wildcard) const {
  if (!wildcard) return nullptr;
  std::string pattern;
  wildcard->get_short_hpath(&pattern, VYR_HPATH_FORMAT_DEFAULT);
  // The walk starts with this name, so a name that matches is its own closest ancestor. The
  // pattern is the short path of the name given as wildcard.
  for (const VYR_INSTANCE_NAME* cur = this; cur; cur = cur->get_m_parent()) {
    if (cur->is_member_of_wildcard(pattern)) return const_cast<VYR_INSTANCE_NAME*>(cur);
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Comparison

int VYR_INSTANCE_NAME::compare(const VYR_INSTANCE_NAME& other) const {
  if (this == &other) return 0;
  std::string mine, theirs;
  get_hierarchy_path(&mine);
  other.get_hierarchy_path(&theirs);
  // The order is that of the bytes of the full paths, brought down to -1, 0 or 1. Two different
  // objects with equal paths compare as 0.
  int c = mine.compare(theirs);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool VYR_INSTANCE_NAME::operator==(const VYR_INSTANCE_NAME& other) const {
  // Identity of schema and parent decides, without building paths, so this test can differ from
  // compare giving 0.
  return get_schema() == other.get_schema() && get_m_parent() == other.get_m_parent();
}

// ---------------------------------------------------------------------------------------
// Entity-level assignments

bool VYR_INSTANCE_NAME::is_equal_identifier(const char* entity, const char* instance) const {
  const VYR_INSTANCE_SCHEMA* schema = get_schema();
  if (!schema) return false;
  if (std::strcmp(schema->schema_name()->c_str(), instance ? instance : "") != 0) return false;
  // An empty or null entity matches any component, and even a name without one. A given entity
  // needs a component whose name is equal, case included.
  if (!entity || !*entity) return true;
  const VYR_SOURCE_COMPONENT* component = schema->get_source_component();
  return component && std::strcmp(component->get_component_name().c_str(), entity) == 0;
}

bool VYR_INSTANCE_NAME::matches_relative_asgn(const VYR_ASSIGNMENT* asgn, std::string* entity,
                                              std::string* instance, int* level_count,
                                              bool* bad_path) const {
  std::string target;
  asgn->get_target_str(target);
  VYR_HPATH_SPLITTER splitter;
  splitter.split(target);
  if (splitter.has_error()) {
    // bad_path is set to true here and not touched elsewhere, so the caller must start it at
    // false.
    if (bad_path) *bad_path = true;
    vyr_debug_msg("Warning: Unexpected Bad HPATH in assignment.");
    return false;
  }
  size_t count = splitter.size();
  VYR_ASSERT_TEXT(count <= INT_MAX, "x <= INT_MAX");
  VYR_ASSERT_TEXT(count <= UINT_MAX, "x <= UINT_MAX");
  // Stored before the levels are compared, so the count is filled in for a target that does not
  // match as well.
  if (level_count) *level_count = static_cast<int>(count);
  std::string entity_buffer, instance_buffer;
  if (!entity) entity = &entity_buffer;
  if (!instance) instance = &instance_buffer;
  const VYR_INSTANCE_NAME* cur = this;
  // Levels are compared from the last one upwards. For target "a|b", this name must be b and its
  // parent a; cur then stands on the name above a, the one the target is relative to.
  for (size_t i = count; i-- > 0;) {
    if (!cur) return false;
    VYR_COMP_PARSER parser(splitter.get_piece(i));
    entity->assign(parser.get_entity());
    instance->assign(parser.get_instance());
    if (!cur->is_equal_identifier(entity->c_str(), instance->c_str())) return false;
    cur = cur->get_m_parent();
  }
  if (!cur) return false;
  const VYR_SOURCE_COMPONENT* component = cur->get_source_component();
  // The levels alone do not decide: the assignment must be attached to the component of the name
  // they are relative to. An empty target has no levels, so this name's own component is tested.
  return component && component->get_assignment_target() == asgn->get_attachment_pt();
}

VYR_OPTION* VYR_INSTANCE_NAME::generate_option(VYR_ASSIGNMENT* asgn, std::string* entity,
                                               std::string* instance) {
  VYR_ASSERT_TEXT(asgn != nullptr, "asgn != 0");
  MRV_VARIABLE_TYPE_ENUM type = asgn->get_mrv_type();
  if (type == MRV_VARIABLE_TYPE_PIN_SITE || type == MRV_VARIABLE_TYPE_TOP_DESIGN_UNIT)
    return nullptr;
  bool absolute = mrv_get_resolution(type) == MRV_RESOLUTION_ABSOLUTE;
  VYR_INSTANCE_SCHEMA* schema = get_schema();
  // A sound target of more levels than the name has above it cannot match it: such a
  // target is passed over without its walk (a traced split takes the walk).
  static const bool traced = cfg_is_on("vyr_show_split_hpath", false);
  if (!traced) {
    thread_local std::string text;
    asgn->get_target_str(text);
    size_t count = 0;
    bool sound = true;
    for (size_t pos = !text.empty() && text[0] == '|' ? 1 : 0; pos < text.size() && sound;) {
      size_t end = text.find('|', pos);
      if (end == std::string::npos) end = text.size();
      // An empty level makes the target unsound. Such a target is not turned away here but goes on
      // to matches_relative_asgn, which splits it and reports a bad path.
      sound = end != pos;
      ++count;
      pos = end + 1;
    }
    size_t above = 0;
    for (const VYR_INSTANCE_NAME* up = get_m_parent(); up && above < count; up = up->get_m_parent())
      ++above;
    // A match of count levels ends on the name above the first one, so at least count names must
    // lie above this one. A target "a|b|c" cannot match a name with two names above it. The climb
    // stops at count, as more makes no difference.
    if (sound && count > above) return nullptr;
  }
  // Keeps an assignment from making its option twice when it is offered again. For a type that is
  // not absolute the schema is checked too, because the option may have been put there.
  if (has_option_on(asgn, this) || (!absolute && has_option_on(asgn, schema))) return nullptr;
  int levels = 0;
  bool bad_path = false;
  if (!matches_relative_asgn(asgn, entity, instance, &levels, &bad_path)) {
    if (bad_path) vyr_debug_msg("Warning: Unexpected Bad HPATH in assignment.");
    return nullptr;
  }
  VYR_OPTION_TARGET* target = this;
  // A one-level target of a type that is not absolute puts the option on the schema instead of
  // this name. Deeper and absolute ones concern this place in the tree and stay on the name.
  if (levels == 1 && !absolute && schema) target = schema;
  return asgn->create_option(target);
}

int VYR_INSTANCE_NAME::generate_options(VYR_SOURCE_COMPONENT* unknown, VYR_OPTION_LIST* options,
                                        bool skip_flag6) {
  options->clear();
  // Each component from this name up to the top offers its assignments, but the options are made
  // for this name throughout, since a target can be written relative to a component higher up.
  for (VYR_INSTANCE_NAME* cur = this; cur; cur = cur->get_m_parent()) {
    VYR_SOURCE_COMPONENT* component = cur->get_source_component();
    if (component) offer_applied(this, component, skip_flag6, options, nullptr);
  }
  VYR_SOURCE_COMPONENT* own = get_source_component();
  if (own) {
    VYR_ASSERT_TEXT(unknown != nullptr, "unknown != 0");
    if (unknown != own) {
      VYR_ASGN_LIST producers;
      offer_applied(this, unknown, skip_flag6, options, &producers);
      VYR_ASSIGNMENT_TARGET* own_target = own->get_assignment_target();
      // Only assignments that made an option pass from unknown to the name's own component. This
      // happens after offer_applied has finished, so adopting cannot disturb its walk over
      // unknown's assignments.
      for (VYR_ASSIGNMENT* asgn : producers)
        own_target->adopt_applied_assignment(unknown->get_assignment_target(), asgn);
    }
  }
  // The result tells whether there are options, not how many: three options still give 1.
  return options->empty() ? 0 : 1;
}
