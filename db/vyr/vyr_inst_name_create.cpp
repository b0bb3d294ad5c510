// Creating names: one level of a given kind for an existing schema, and normal names.
#include <cstdint>
#include <string>

#include "vyr_assert.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_name_service_sys.h"

// The schema's case bit is put back as it was before the name was made.
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_child(MEM_SEGMENT*, VYR_INAME_TYPE kind,
                                                   VYR_INSTANCE_NAME* parent,
                                                   VYR_INSTANCE_SCHEMA* schema,
                                                   VYR_INSTANCE_NAME_FLAG flags, uint32_t id) {
  VYR_ASSERT_TEXT(schema != nullptr, "ischema");
  bool case_sensitive = schema->get_is_case_sensitive();
  VYR_NAME_SERVICE* service = schema->get_name_service();
  VYR_ASSERT(service);
  VYR_INSTANCE_NAME* name = service->create_instance_name(kind, schema, flags, parent, id);
  schema->set_is_case_sensitive(case_sensitive);
  return name;
}

VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_normal_name(MEM_SEGMENT*, VYR_INSTANCE_NAME* parent,
                                                         VYR_INSTANCE_SCHEMA* inst_schema,
                                                         VYR_INSTANCE_NAME_FLAG flags) {
  VYR_ASSERT(inst_schema);
  VYR_NAME_SERVICE* service = inst_schema->get_name_service();
  VYR_ASSERT(service);
  return service->create_instance_name(INAME_NORMAL, inst_schema, flags, parent, 0);
}

// Creation from paths (not built yet).
bool VYR_INSTANCE_NAME::create_name(VYR_CREATE_NAME_INFO*, VYR_INSTANCE_NAME**, VYR_INAME_VEC*) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_name(VYR_INSTANCE_NAME*, const std::string&,
                                                  VYR_INSTANCE_NAME_FLAG, uint32_t,
                                                  VYR_SOURCE_COMPONENT_COL*, bool) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_synthesized_name(VYR_INSTANCE_NAME*,
                                                              const std::string&, bool, bool) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_unique_synthesized_name(VYR_INSTANCE_NAME*,
                                                                     const std::string&) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_synthesized_name_no_lookup(VYR_INSTANCE_NAME*,
                                                                        std::string*) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_synthesized_name(VYR_INSTANCE_NAME*, const std::string&,
                                                            bool) {
  VYR_INTERNAL_ERROR("not built yet");
}
std::string& VYR_INSTANCE_NAME::get_syn_string_name(VYR_INSTANCE_NAME*, int, bool, std::string*) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_INSTANCE_NAME::create_child_helper(VYR_INSTANCE_NAME*, const std::string&,
                                            VYR_INSTANCE_NAME_FLAG, uint32_t, bool,
                                            VYR_SOURCE_COMPONENT_COL*, VYR_HASH_MAP_OF_INAME*,
                                            VYR_INSTANCE_NAME**, VYR_INAME_VEC*) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_group_helper(VYR_INSTANCE_NAME*,
                                                          VYR_INSTANCE_NAME_FLAG, uint32_t, bool,
                                                          const VYR_HLEVEL*, VYR_SOURCE_COMPONENT*,
                                                          VYR_SOURCE_COMPONENT_COL*,
                                                          VYR_HASH_MAP_OF_INAME*) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_child(VYR_INSTANCE_NAME*, const std::string&,
                                                   VYR_INSTANCE_NAME_FLAG, uint32_t, bool,
                                                   VYR_SOURCE_COMPONENT_COL*) {
  VYR_INTERNAL_ERROR("not built yet");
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

void VYR_HASH_MAP_OF_INAME::filter_entity_hpath_copy(std::string_view path, std::string* key) {
  key->clear();
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('|', start);
    if (end == std::string_view::npos) end = path.size();
    size_t keep = start;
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

std::pair<VYR_HASH_MAP_OF_INAME::iterator, bool> VYR_HASH_MAP_OF_INAME::insert(
    std::string_view path, VYR_INSTANCE_NAME* name) {
  filter_entity_hpath_copy(path, &m_key);
  bool inserted = m_map.insert(m_key, name);
  return {iterator(&m_map, m_map.bucket_of(m_key), m_map.find_node(m_key)), inserted};
}

void VYR_HASH_MAP_OF_INAME::set(std::string_view path, VYR_INSTANCE_NAME* name) {
  filter_entity_hpath_copy(path, &m_key);
  m_map.insert_or_overwrite(m_key, name);
}

VYR_HASH_MAP_OF_INAME::iterator VYR_HASH_MAP_OF_INAME::find(std::string_view path) {
  filter_entity_hpath_copy(path, &m_key);
  MAP::NODE* node = m_map.find_node(m_key);
  return node != nullptr ? iterator(&m_map, m_map.bucket_of(m_key), node) : m_map.end();
}

// ---------------------------------------------------------------------------------------
// Synthesized text after the mark

VYR_SYN_COMP_PARSER::VYR_SYN_COMP_PARSER(std::string_view text)
    : m_dot_pos(text.find('.')), m_underscore_pos(text.rfind('_')), m_text(text) {}

std::string_view VYR_SYN_COMP_PARSER::get_synthesized_name() const {
  return m_underscore_pos == npos ? m_text : m_text.substr(0, m_underscore_pos);
}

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
  if (m_col == nullptr && root != nullptr) {
    VYR_NAME_SERVICE* service = root->get_name_service();
    if (service != nullptr) m_col = service->get_components();
  }
}
