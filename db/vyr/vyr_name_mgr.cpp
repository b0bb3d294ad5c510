// The name manager, the current assignment-record manager and the user-interface manager.
//
// Lock rules:
// 1. vyr_curr_vector_mutex is recursive; each open holds it once until its close, and an
//    instance's names, schemas and records are touched only inside an open.
// 2. Only the thread that opened closes; any other thread is an internal error.
// 3. Opens nest on one thread; save_mgr ... restore_mgr keeps the outer holds.
// 4. uninit with more than one open counted is an internal error (the opens stay: a
//    leftover hold would block every other thread).
// 5. init, uninit, save_mgr and restore_mgr hold the mutex while they work. The global
//    manager lives in static storage that is reset, never freed, and an open checks after
//    locking that the manager is initialised, so no waiting thread wakes in freed memory.
// 6. The compile-instance cache mutex comes first; vyr_name_mgr_mutex is independent.
// 7. The skip switch of the assignment targets is per thread: one thread's destruction of
//    an instance never clears another thread's assignment lists.
#include "vyr_name_mgr_sys.h"

#include <atomic>
#include <climits>
#include <new>

#include "pyr_settings/pyr_settings.h"
#include "pyr_threads/pyr_threads.h"
#include "vyr_action_pt_inst_impl.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_init_order.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_options_sys.h"
#include "vyr_src_comp_sys.h"

// ---------------------------------------------------------------------------------------
// Renumbering of the name vector, root exchange, filtering, assignment collection, the link
// check, and the merge of a child's source files, file graph and partition digests.

bool VYR_NAME_MGR::compact_name_vector(ZRK_HASH_LITE<uint32_t, uint32_t>*) {
  VYR_INTERNAL_ERROR("not built yet");
  return true;
}
uint32_t VYR_NAME_MGR::zel_set_root_source_component(VYR_INSTANCE_NAME*) {
  VYR_INTERNAL_ERROR("not built yet");
  return 0;
}
bool VYR_NAME_MGR::zel_restore_root_source_component(uint32_t) {
  VYR_INTERNAL_ERROR("not built yet");
  return true;
}
bool VYR_NAME_MGR::zel_filter_names(VYR_INSTANCE_NAME*) {
  VYR_INTERNAL_ERROR("not built yet");
  return true;
}
void VYR_NAME_MGR::collect_all_assignments(VYR_CMP_ACTION_PT_INSTANCE*, VYR_ASGN_LIST*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_NAME_MGR::collect_assignments_from_top_section(VYR_SECTION*, VYR_ASGN_LIST*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_NAME_MGR::collect_assignments_from_section(VYR_SECTION*, VYR_ASGN_LIST*) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_NAME_MGR::sanity_check() {
  VYR_INTERNAL_ERROR("not built yet");
  return true;
}
void VYR_NAME_MGR::update_name_id_references(VYR_INSTANCE_NAME*,
                                             const ZRK_HASH_LITE<uint32_t, uint32_t>*) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_NAME_MGR::zel_merge_remap_names(VYR_INAME_VEC*, const ZRK_HASH_LITE<uint32_t, uint32_t>*) {
  VYR_INTERNAL_ERROR("not built yet");
  return true;
}
bool VYR_NAME_MGR::zel_merge_update_children(VYR_INAME_VEC*,
                                             const ZRK_HASH_LITE<uint32_t, uint32_t>*) {
  VYR_INTERNAL_ERROR("not built yet");
  return true;
}
bool VYR_NAME_MGR::zel_merge_child_source_files(VYR_CMP_ACTION_PT_INSTANCE*, SOURCE_FILE_MAP*,
                                                bool) {
  VYR_INTERNAL_ERROR("not built yet");
  return true;
}
bool VYR_NAME_MGR::zel_merge_child_file_dependencies(VYR_CMP_ACTION_PT_INSTANCE*,
                                                     const ZRK_HASH_LITE<uint32_t, uint32_t>*,
                                                     const SOURCE_FILE_MAP*, bool) {
  VYR_INTERNAL_ERROR("not built yet");
  return true;
}
bool VYR_NAME_MGR::zel_merge_child_partition_md5(VYR_CMP_ACTION_PT_INSTANCE*) {
  VYR_INTERNAL_ERROR("not built yet");
  return true;
}
bool VYR_NAME_MGR::zel_remap_file_dependencies(const ZRK_HASH_LITE<uint32_t, uint32_t>*) {
  VYR_INTERNAL_ERROR("not built yet");
  return true;
}

// End of the renumbering and merge-support block.

// Renumbering map, then the two mutexes, in load order.
VYR_NAME_MGR::ID_MAP VYR_NAME_MGR::global_id_to_local_id_map VYR_INIT_PRIORITY(VYR_INIT_GLOBALS);
TH_RECURSIVE_MUTEX vyr_curr_vector_mutex VYR_INIT_PRIORITY(VYR_INIT_GLOBALS);
TH_MUTEX vyr_name_mgr_mutex VYR_INIT_PRIORITY(VYR_INIT_GLOBALS);

bool VYR_NAME_MGR::renumber_name_ids = false;
uint32_t VYR_NAME_MGR::tmp_name_id_counter = 2;

namespace {

typedef TH_SCOPED_LOCK<TH_RECURSIVE_MUTEX> VECTOR_LOCK;

// The global manager: null, or the object in g_storage.
std::atomic<VYR_NAME_MGR*> g_mgr{nullptr};
VYR_SIM_ACTION_PT_INSTANCE* g_sim_inst = nullptr;
alignas(VYR_NAME_MGR) unsigned char g_storage[sizeof(VYR_NAME_MGR)];
bool g_storage_built = false;

uint32_t vector_size(const VYR_INAME_VEC* vec) {
  if (!vec) return 0;
  size_t x = vec->size();
  VYR_ASSERT(x <= UINT_MAX);
  return static_cast<uint32_t>(x);
}

VYR_NAME_MGR* global_mgr() { return g_mgr.load(std::memory_order_acquire); }

VYR_NAME_MGR* checked_mgr() {
  VYR_NAME_MGR* mgr = global_mgr();
  VYR_ASSERT_TEXT(mgr != nullptr, "Name manager has not been initialized yet");
  return mgr;
}

const char* const kNotInitializedCreate =
    "Name manager has not been initialized yet.  Cannot create name.";

}  // namespace

// ---------------------------------------------------------------------------------------
// Life cycle

VYR_NAME_MGR::VYR_NAME_MGR() = default;

VYR_NAME_MGR::VYR_NAME_MGR(VYR_CMP_ACTION_PT_INSTANCE* inst) { open_cap_inst(inst); }

VYR_NAME_MGR::VYR_NAME_MGR(VYR_ACTION_PT_INSTANCE* inst) {
  m_curr_vector = inst->get_name_vector();
  m_next_id = vector_size(m_curr_vector);
}

VYR_NAME_MGR::~VYR_NAME_MGR() { release(); }

void VYR_NAME_MGR::release() {
  if (m_cap_inst_counter > 0) close_cap_inst_for_delete(nullptr);
  m_curr_vector = nullptr;
  if (!m_stack.empty()) {
    vyr_debug_msg("Recovering from non empty name mgr stack.");
    for (VYR_NAME_MGR_STACK_FRAME* frame : m_stack) delete frame;
    m_stack.clear();
  }
  for (VYR_NAME_MGR_STACK_FRAME* frame : m_spare_frames) delete frame;
  m_spare_frames.clear();
  g_sim_inst = nullptr;
  m_asgn_context = nullptr;
  m_asgn_context_stack.clear();
  m_next_id = 1;
  m_open_vector = nullptr;
  m_state = 0;
  m_cap_inst = nullptr;
  m_cap_inst_counter = 0;
}

void VYR_NAME_MGR::init() {
  VECTOR_LOCK hold(vyr_curr_vector_mutex);
  VYR_ASSERT_TEXT(global_mgr() == nullptr,
                  "Name Manager has not been uninitialized before calling init");
  // Built once; uninit resets it (release) and never frees it.
  if (!g_storage_built) {
    new (g_storage) VYR_NAME_MGR();
    g_storage_built = true;
  }
  g_mgr.store(reinterpret_cast<VYR_NAME_MGR*>(g_storage), std::memory_order_release);
}

void VYR_NAME_MGR::init(VYR_CMP_ACTION_PT_INSTANCE* inst) {
  VECTOR_LOCK hold(vyr_curr_vector_mutex);
  init();
  global_mgr()->open_cap_inst(inst);
}

void VYR_NAME_MGR::init(VYR_SIM_ACTION_PT_INSTANCE* inst) {
  VECTOR_LOCK hold(vyr_curr_vector_mutex);
  init();
  VYR_NAME_MGR* mgr = global_mgr();
  mgr->m_curr_vector = inst->get_name_vector();
  mgr->m_next_id = vector_size(mgr->m_curr_vector);
  g_sim_inst = inst;
}

void VYR_NAME_MGR::init(VYR_FRM_ACTION_PT_INSTANCE* inst) {
  VECTOR_LOCK hold(vyr_curr_vector_mutex);
  init();
  VYR_NAME_MGR* mgr = global_mgr();
  mgr->m_curr_vector = inst->get_name_vector();
  mgr->m_next_id = vector_size(mgr->m_curr_vector);
}

void VYR_NAME_MGR::uninit() {
  VECTOR_LOCK hold(vyr_curr_vector_mutex);
  VYR_NAME_MGR* mgr = global_mgr();
  if (!mgr) {
    static const char* const kBanner[] = {
        "*********************************************************************",
        "",
        "Warning: (vyr_global_name_mgr == 0)",
        "",
        "         Name Manager has not been initialized before calling:",
        "",
        "         VYR_NAME_MGR::uninit()",
        "",
        "*********************************************************************"};
    for (const char* line : kBanner) vyr_debug_msg("%s", line);
    return;
  }
  VYR_ASSERT_TEXT(mgr->m_cap_inst_counter <= 1,
                  "Name manager is still open more than once at uninit");
  mgr->release();
  g_mgr.store(nullptr, std::memory_order_release);
}

bool VYR_NAME_MGR::is_initialized() { return global_mgr() != nullptr; }

VYR_SIM_ACTION_PT_INSTANCE* VYR_NAME_MGR::get_global_sim_inst() { return g_sim_inst; }

VYR_NAME_MGR* vyr_get_current_name_mgr() { return global_mgr(); }

VYR_NAME_MGR* VYR_NAME_MGR::save_mgr() {
  VECTOR_LOCK hold(vyr_curr_vector_mutex);
  VYR_NAME_MGR* cur_mgr = global_mgr();
  VYR_ASSERT(cur_mgr != 0);
  VYR_NAME_MGR* copy = new VYR_NAME_MGR();
  cur_mgr->copy_to(copy);
  cur_mgr->m_cap_inst_counter = 0;
  return copy;
}

void VYR_NAME_MGR::restore_mgr(VYR_NAME_MGR* saved) {
  VECTOR_LOCK hold(vyr_curr_vector_mutex);
  if (!global_mgr()) init();
  VYR_NAME_MGR* cur_mgr = global_mgr();
  VYR_ASSERT(cur_mgr != 0);
  saved->copy_to(cur_mgr);
  saved->m_cap_inst_counter = 0;
  delete saved;
}

void VYR_NAME_MGR::destroy_name_mgr(VYR_NAME_MGR* mgr) {
  if (mgr != reinterpret_cast<VYR_NAME_MGR*>(g_storage)) {
    delete mgr;
    return;
  }
  // The global object's storage stays; it becomes uninitialised.
  VECTOR_LOCK hold(vyr_curr_vector_mutex);
  mgr->release();
  g_mgr.store(nullptr, std::memory_order_release);
}

void VYR_NAME_MGR::copy_to(VYR_NAME_MGR* dst) const {
  dst->m_curr_vector = m_curr_vector;
  dst->m_next_id = m_curr_vector ? vector_size(m_curr_vector) : m_next_id;
  dst->m_open_vector = m_open_vector;
  dst->m_state = m_state;
  dst->m_cap_inst = m_cap_inst;
  dst->m_cap_inst_counter = m_cap_inst_counter;
  for (VYR_NAME_MGR_STACK_FRAME* frame : dst->m_stack) delete frame;
  dst->m_stack.clear();
  for (const VYR_NAME_MGR_STACK_FRAME* org_stk : m_stack) {
    VYR_ASSERT(org_stk != 0);
    dst->m_stack.push_back(new VYR_NAME_MGR_STACK_FRAME(*org_stk));
  }
  dst->m_asgn_context = m_asgn_context;
  dst->m_asgn_context_stack = m_asgn_context_stack;
}

// ---------------------------------------------------------------------------------------
// Opening and closing

void VYR_NAME_MGR::stack_push_front() {
  if (m_spare_frames.empty()) {
    m_stack.push_front(new VYR_NAME_MGR_STACK_FRAME());
  } else {
    m_stack.splice(m_stack.begin(), m_spare_frames, m_spare_frames.begin());
  }
  VYR_NAME_MGR_STACK_FRAME* frame = m_stack.front();
  frame->curr_vector = m_curr_vector;
  frame->open_vector = m_open_vector;
  frame->state = m_state;
  frame->cap_inst = m_cap_inst;
  frame->show_entity = vyr_get_show_entity_in_hpath();
  frame->thread = std::this_thread::get_id();
}

void VYR_NAME_MGR::stack_pop_front() {
  VYR_ASSERT(!m_stack.empty());
  VYR_NAME_MGR_STACK_FRAME* frame = m_stack.front();
  m_open_vector = frame->open_vector;
  m_cap_inst = frame->cap_inst;
  m_curr_vector = frame->curr_vector;
  m_state = frame->state;
  // A missing vector counts as empty, so a pop onto no vectors gives 1.
  m_next_id = vector_size(m_open_vector ? m_open_vector : m_curr_vector);
  if (m_next_id == 0) m_next_id = 1;
  vyr_show_entity_default_flag = frame->show_entity;
  m_spare_frames.splice(m_spare_frames.begin(), m_stack, m_stack.begin());
}

void VYR_NAME_MGR::check_frame_thread() const {
  if (m_stack.empty()) return;
  VYR_ASSERT_TEXT(m_stack.front()->thread == std::this_thread::get_id(),
                  "Name manager open was made by another thread");
}

void VYR_NAME_MGR::open_cap_inst(VYR_CMP_ACTION_PT_INSTANCE* inst) {
  vyr_curr_vector_mutex.lock();
  if ((this == reinterpret_cast<VYR_NAME_MGR*>(g_storage) && global_mgr() != this) || !inst) {
    vyr_curr_vector_mutex.unlock();
    VYR_ASSERT_TEXT(inst != nullptr, "cap_inst != 0");
    VYR_INTERNAL_ERROR("Name manager has not been initialized yet");
  }
  stack_push_front();
  m_cap_inst = inst;
  m_open_vector = m_curr_vector = inst->get_name_vector();
  ++m_cap_inst_counter;
  m_next_id = vector_size(m_open_vector);
  // The entity-name display of the instance's flow switches.
  for (auto it = inst->begin_sections(); it != inst->end_sections(); ++it) {
    VYR_SECTION_COL* col = *it;
    if (col->get_type() != MRV_SECTION_TYPE_FLOW_SWITCHES) continue;
    VYR_SECTION* first = col->begin() != col->end() ? *col->begin() : nullptr;
    if (first) {
      vyr_check_value_type(MRV_VARIABLE_TYPE_PATH_ENTITY_DISPLAY, MRV_VALUE_TYPE_BOOL,
                           MRV_VALUE_TYPE_BOOL);
      VYR_OPTION* option = first->find_single_option(MRV_VARIABLE_TYPE_PATH_ENTITY_DISPLAY);
      if (option) vyr_show_entity_default_flag = option->parse_on_off_value();
    }
    break;
  }
}

void VYR_NAME_MGR::open_ap_inst(VYR_ACTION_PT_INSTANCE* inst) {
  vyr_curr_vector_mutex.lock();
  if ((this == reinterpret_cast<VYR_NAME_MGR*>(g_storage) && global_mgr() != this) || !inst) {
    vyr_curr_vector_mutex.unlock();
    VYR_ASSERT_TEXT(inst != nullptr, "ap_inst != 0");
    VYR_INTERNAL_ERROR("Name manager has not been initialized yet");
  }
  stack_push_front();
  m_open_vector = m_curr_vector = inst->get_name_vector();
  ++m_cap_inst_counter;
  m_next_id = vector_size(m_open_vector);
}

void VYR_NAME_MGR::close_cap_inst(VYR_CMP_ACTION_PT_INSTANCE* inst) {
  VYR_ASSERT(m_cap_inst_counter > 0);
  VYR_ASSERT_TEXT(!inst || inst == m_cap_inst, "Cap instance is not open on the VYR Name Manager");
  check_frame_thread();
  if (--m_cap_inst_counter == 0) {
    m_open_vector = nullptr;
    m_cap_inst = nullptr;
  }
  stack_pop_front();
  vyr_curr_vector_mutex.unlock();
}

void VYR_NAME_MGR::close_ap_inst() {
  VYR_ASSERT(m_cap_inst_counter > 0);
  check_frame_thread();
  if (--m_cap_inst_counter == 0) m_open_vector = nullptr;
  stack_pop_front();
  vyr_curr_vector_mutex.unlock();
}

void VYR_NAME_MGR::close_cap_inst_for_delete(VYR_CMP_ACTION_PT_INSTANCE* inst) {
  VYR_ASSERT_TEXT(!inst || inst == m_cap_inst, "Cap instance is not open on the VYR Name Manager");
  VYR_ASSERT(m_cap_inst_counter > 0);
  check_frame_thread();
  VYR_CMP_ACTION_PT_INSTANCE* entry = m_cap_inst;
  if (--m_cap_inst_counter == 0) {
    m_open_vector = nullptr;
    m_cap_inst = nullptr;
  }
  VYR_ASSERT(!m_stack.empty());
  VYR_NAME_MGR_STACK_FRAME* frame = m_stack.front();
  if (frame->cap_inst == entry) {
    // A nested open of the same instance.
    m_curr_vector = frame->curr_vector;
    m_state = frame->state;
    vyr_show_entity_default_flag = frame->show_entity;
    m_spare_frames.splice(m_spare_frames.begin(), m_stack, m_stack.begin());
  } else {
    stack_pop_front();
  }
  vyr_curr_vector_mutex.unlock();
}

void VYR_NAME_MGR::replace_cap_inst(VYR_CMP_ACTION_PT_INSTANCE* old_inst,
                                    VYR_CMP_ACTION_PT_INSTANCE* new_inst) {
  VYR_INAME_VEC* previous = m_open_vector;
  VYR_INAME_VEC* new_vector = new_inst ? new_inst->get_name_vector() : nullptr;
  if (m_cap_inst == old_inst) {
    m_cap_inst = new_inst;
    if (m_curr_vector == previous) m_curr_vector = new_vector;
    m_next_id = new_inst ? vector_size(new_vector) : 1;
    m_open_vector = new_vector;
  }
  for (VYR_NAME_MGR_STACK_FRAME* frame : m_stack) {
    if (frame->cap_inst != old_inst) continue;
    frame->cap_inst = new_inst;
    frame->open_vector = new_vector;
    if (frame->curr_vector == previous) frame->curr_vector = new_vector;
  }
  for (VYR_ACTION_PT_INSTANCE*& entry : m_asgn_context_stack) {
    if (entry == old_inst) entry = new_inst;
  }
  // The context itself would otherwise name the deleted instance.
  if (m_asgn_context == old_inst) m_asgn_context = new_inst;
}

void VYR_NAME_MGR::lock_curr_vector() { vyr_curr_vector_mutex.lock(); }
void VYR_NAME_MGR::unlock_curr_vector() { vyr_curr_vector_mutex.unlock(); }
void VYR_NAME_MGR::lock_name_mgr() { vyr_name_mgr_mutex.lock(); }
void VYR_NAME_MGR::unlock_name_mgr() { vyr_name_mgr_mutex.unlock(); }

void VYR_NAME_MGR::open_asgn_context(VYR_ACTION_PT_INSTANCE* inst) {
  m_asgn_context_stack.push_front(m_asgn_context);
  m_asgn_context = inst;
}

void VYR_NAME_MGR::close_asgn_context(VYR_ACTION_PT_INSTANCE*) {
  if (m_asgn_context_stack.empty()) return;
  m_asgn_context = m_asgn_context_stack.front();
  m_asgn_context_stack.pop_front();
}

// ---------------------------------------------------------------------------------------
// Ids

VYR_INSTANCE_NAME* VYR_NAME_MGR::get_iname(uint32_t id) {
  if (id == 0) return nullptr;
  VYR_NAME_MGR* mgr = checked_mgr();
  VYR_ASSERT_TEXT(mgr->m_state == 0, "Unrecognized Name Mgr State");
  VYR_INAME_VEC* vec = mgr->m_open_vector ? mgr->m_open_vector : mgr->m_curr_vector;
  if (!vec || id >= vec->size()) return nullptr;
  return (*vec)[id];
}

uint32_t VYR_NAME_MGR::get_iname_id(const VYR_INSTANCE_NAME* name) {
  if (!name) return 0;
  uint32_t id = name->get_name_id();
  VYR_ASSERT_TEXT(id != 0, "Name ID was not set");
  return id;
}

bool VYR_NAME_MGR::is_legal_id(uint32_t id) const {
  VYR_ASSERT_TEXT(m_state == 0, "Unrecognized Name Mgr State");
  return id < vector_size(m_open_vector ? m_open_vector : m_curr_vector);
}

uint32_t VYR_NAME_MGR::get_next_iname_id() const { return vector_size(m_curr_vector); }

void VYR_NAME_MGR::assign_id(VYR_INSTANCE_NAME* name, uint32_t id) {
  VYR_ASSERT_TEXT(name != nullptr, "iname");
  VYR_NAME_SERVICE* service = name->get_name_service();
  uint32_t assigned_id = service ? service->register_instance_name(name, id) : 0;
  VYR_ASSERT(assigned_id != 0);
  if (assigned_id >= m_next_id) m_next_id = assigned_id + 1;
}

bool VYR_NAME_MGR::destroy_iname(uint32_t id) {
  VYR_INSTANCE_NAME* name = get_iname(id);
  if (name) name->get_flag().set_flag(VYR_INSTANCE_NAME_FLAG::DESTROY);
  return true;
}

uint32_t VYR_NAME_MGR::get_normalized_vyr_name_id(uint32_t id) {
  static const bool skip = cfg_is_on("vyr_skip_name_id_renumbering", false);
  if (skip || !renumber_name_ids) return id;
  if (const uint32_t* found = global_id_to_local_id_map.lookup(id)) return *found;
  uint32_t value = tmp_name_id_counter++;
  global_id_to_local_id_map.set(id, value);
  return value;
}

void VYR_NAME_MGR::reset_id_map() {
  std::vector<uint32_t> keys;
  keys.reserve(global_id_to_local_id_map.size());
  for (auto it = global_id_to_local_id_map.begin(); it != global_id_to_local_id_map.end(); ++it) {
    keys.push_back(it->m_key);
  }
  for (uint32_t key : keys) global_id_to_local_id_map.erase(key);
  tmp_name_id_counter = 2;
}

// ---------------------------------------------------------------------------------------
// Names

uint32_t VYR_NAME_MGR::synthesized_id_of(const std::string& text) {
  const uint32_t kNone = 4294967295u;
  size_t tilde = text.find('~');
  if (tilde == std::string::npos || tilde + 1 >= text.size()) return kNone;
  uint64_t value = 0;
  for (size_t i = tilde + 1; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return kNone;
    value = value * 10 + uint64_t(c - '0');
    if (value >= kNone) return kNone;
  }
  return uint32_t(value);
}

VYR_INSTANCE_NAME* VYR_NAME_MGR::create_iname(MEM_SEGMENT*, VYR_INAME_TYPE kind,
                                              VYR_INSTANCE_NAME* parent,
                                              VYR_INSTANCE_SCHEMA* schema,
                                              VYR_INSTANCE_NAME_FLAG flags, uint32_t id) {
  VYR_INSTANCE_NAME* name = nullptr;
  switch (kind) {
    case INAME_GROUP: name = new VYR_GROUP_INSTANCE_NAME(parent, schema, flags); break;
    case INAME_AP_INST: {
      VYR_ACTION_PT_INSTANCE_NAME* ap = new VYR_ACTION_PT_INSTANCE_NAME(parent, nullptr);
      ap->get_flag().set_flag(flags.m_flag);
      ap->set_schema(schema);
      name = ap;
      break;
    }
    case INAME_MEMBER: name = new VYR_MEMBER_INSTANCE_NAME(nullptr, schema, flags); break;
    case INAME_SYNTHESIZED: {
      VYR_SYN_INSTANCE_NAME* syn =
          new VYR_SYN_INSTANCE_NAME(schema ? schema->get_name_service() : nullptr);
      syn->set_schema(schema);
      syn->get_flag().set_flag(flags.m_flag);
      std::string identifier;
      if (schema) schema->get_identifier(&identifier);
      syn->m_id = int32_t(synthesized_id_of(identifier));
      name = syn;
      break;
    }
    default: name = new VYR_NORM_INSTANCE_NAME(nullptr, schema, flags); break;
  }
  VYR_NAME_MGR* mgr = global_mgr();
  VYR_ASSERT_TEXT(mgr != nullptr, kNotInitializedCreate);
  mgr->assign_id(name, id);
  if (parent) parent->insert_child(name);
  return name;
}

namespace {

VYR_NAME_MGR* creating_mgr() {
  VYR_NAME_MGR* mgr = global_mgr();
  VYR_ASSERT_TEXT(mgr != nullptr, kNotInitializedCreate);
  return mgr;
}

}  // namespace

VYR_INSTANCE_NAME* VYR_NAME_MGR::create_norm_iname(MEM_SEGMENT*) {
  VYR_INSTANCE_NAME* name = new VYR_NORM_INSTANCE_NAME(vyr_attach_to_static_name_service());
  creating_mgr()->assign_id(name, 0);
  return name;
}

VYR_INSTANCE_NAME* VYR_NAME_MGR::create_norm_iname(MEM_SEGMENT* segment, VYR_INSTANCE_NAME* parent,
                                                   VYR_INSTANCE_SCHEMA* schema,
                                                   VYR_INSTANCE_NAME_FLAG flags) {
  return create_iname(segment, INAME_NORMAL, parent, schema, flags, 0);
}

VYR_INSTANCE_NAME* VYR_NAME_MGR::create_group_iname(MEM_SEGMENT*) {
  VYR_INSTANCE_NAME* name = new VYR_GROUP_INSTANCE_NAME(vyr_attach_to_static_name_service());
  name->post_base_constructor_init();
  creating_mgr()->assign_id(name, 0);
  return name;
}

VYR_INSTANCE_NAME* VYR_NAME_MGR::create_group_iname(MEM_SEGMENT* segment, VYR_INSTANCE_NAME* parent,
                                                    VYR_INSTANCE_SCHEMA* schema,
                                                    VYR_INSTANCE_NAME_FLAG flags) {
  return create_iname(segment, INAME_GROUP, parent, schema, flags, 0);
}

VYR_INSTANCE_NAME* VYR_NAME_MGR::create_group_iname(MEM_SEGMENT* segment, VYR_INSTANCE_NAME* parent,
                                                    VYR_INSTANCE_SCHEMA* schema,
                                                    VYR_INSTANCE_NAME_FLAG flags, uint32_t id) {
  return create_iname(segment, INAME_GROUP, parent, schema, flags, id);
}

VYR_INSTANCE_NAME* VYR_NAME_MGR::create_member_iname(MEM_SEGMENT*) {
  VYR_INSTANCE_NAME* name = new VYR_MEMBER_INSTANCE_NAME(vyr_attach_to_static_name_service());
  creating_mgr()->assign_id(name, 0);
  return name;
}

VYR_INSTANCE_NAME* VYR_NAME_MGR::create_member_iname(MEM_SEGMENT*, VYR_INSTANCE_NAME* group,
                                                     VYR_INSTANCE_SCHEMA* schema,
                                                     VYR_INSTANCE_NAME_FLAG flags) {
  VYR_INSTANCE_NAME* name = new VYR_MEMBER_INSTANCE_NAME(group, schema, flags);
  creating_mgr()->assign_id(name, 0);
  VYR_INSTANCE_NAME* parent = group ? group->get_m_parent() : nullptr;
  if (parent) parent->insert_child(name);
  return name;
}

VYR_INSTANCE_NAME* VYR_NAME_MGR::create_action_iname(MEM_SEGMENT*, VYR_INSTANCE_NAME* parent) {
  VYR_INSTANCE_NAME* name = new VYR_ACTION_PT_INSTANCE_NAME(parent, nullptr);
  creating_mgr()->assign_id(name, 0);
  if (parent && name->get_schema()) parent->insert_child(name);
  return name;
}

bool VYR_NAME_MGR::recreate_as_group_iname(MEM_SEGMENT*, VYR_INSTANCE_NAME* name,
                                           VYR_INSTANCE_NAME_FLAG flags,
                                           VYR_GROUP_INSTANCE_NAME** group) {
  if (!name) return false;
  VYR_MAP_OF_INSTANCE_NAME* children = name->get_m_children();
  if (children && children->begin() != children->end()) return false;
  uint32_t id = name->get_name_id();
  VYR_INSTANCE_SCHEMA* schema = name->get_schema();
  VYR_INSTANCE_NAME* hier = name->get_m_parent();
  VYR_NAME_SERVICE* service = name->get_name_service();
  VYR_GROUP_INSTANCE_NAME* return_name = new VYR_GROUP_INSTANCE_NAME(hier, schema, flags);
  return_name->adopt_option(name);
  if (hier) hier->remove_child(name);
  VYR_INAME_VEC* vec = service && service->get_ap_inst() ? service->get_ap_inst()->get_name_vector()
                                                         : nullptr;
  delete name;
  return_name->set_name_service(service);
  return_name->set_name_id(id);
  if (vec && id < vec->size()) (*vec)[id] = return_name;
  if (hier) VYR_ASSERT(hier->insert_child(return_name));
  if (group) *group = return_name;
  return true;
}

// ---------------------------------------------------------------------------------------
// Schemas

VYR_ACTION_PT_INSTANCE* VYR_NAME_MGR::get_record_inst() const {
  if (m_cap_inst) return m_cap_inst;
  return g_sim_inst;
}

namespace {

VYR_ISCHEMA_MGR* creating_ischema_mgr() {
  VYR_NAME_MGR* mgr = creating_mgr();
  VYR_ISCHEMA_MGR* ischema_mgr = mgr->get_ischema_mgr(nullptr);
  VYR_ASSERT(ischema_mgr != 0);
  return ischema_mgr;
}

}  // namespace

VYR_PORT_INSTANCE_SCHEMA* VYR_NAME_MGR::create_port_inst_schema(const std::string& name,
                                                                VYR_COMPONENT_SCHEMA* parent,
                                                                MSG_LOCATION_SCHEMA* location) {
  VYR_PORT_INSTANCE_SCHEMA* schema = new VYR_PORT_INSTANCE_SCHEMA(name, parent, location);
  schema->set_name_service(vyr_attach_to_static_name_service());
  VYR_INSTANCE_SCHEMA* base = schema;
  base->set_ischema_id(creating_ischema_mgr()->cache().insert(schema));
  return schema;
}

VYR_COMP_INSTANCE_SCHEMA* VYR_NAME_MGR::create_comp_inst_schema(const std::string& name,
                                                                VYR_COMPONENT_SCHEMA* parent,
                                                                VYR_SOURCE_COMPONENT* component,
                                                                MSG_LOCATION_SCHEMA* location) {
  VYR_ISCHEMA_MGR* ischema_mgr = creating_ischema_mgr();
  VYR_COMP_INSTANCE_SCHEMA* schema = new VYR_COMP_INSTANCE_SCHEMA(
      name, parent, component, location, vyr_attach_to_static_name_service());
  VYR_INSTANCE_SCHEMA* base = schema;
  base->set_ischema_id(ischema_mgr->cache().insert(schema));
  return schema;
}

VYR_GROUP_INSTANCE_SCHEMA* VYR_NAME_MGR::create_group_inst_schema(
    const std::string& name, VYR_COMPONENT_SCHEMA* parent, VYR_SOURCE_COMPONENT* component,
    VYR_GROUP_INSTANCE_SCHEMA::TYPE type, MSG_LOCATION_SCHEMA* location) {
  VYR_ISCHEMA_MGR* ischema_mgr = creating_ischema_mgr();
  VYR_GROUP_INSTANCE_SCHEMA* schema = new VYR_GROUP_INSTANCE_SCHEMA(
      name, parent, type, component, location, vyr_attach_to_static_name_service());
  VYR_INSTANCE_SCHEMA* base = schema;
  base->set_ischema_id(ischema_mgr->cache().insert(schema));
  return schema;
}

void VYR_NAME_MGR::unregister_ischema(VYR_INSTANCE_SCHEMA* schema) {
  ZRK_OC_ID id = schema ? schema->get_ischema_id() : ZRK_OC_ID();
  VYR_ASSERT_TEXT(!id.is_none(), "Ischema ID was not set");
  VYR_ISCHEMA_MGR* ischema_mgr = get_ischema_mgr(nullptr);
  VYR_ASSERT(ischema_mgr != 0);
  ischema_mgr->cache().erase(id);
}

void VYR_NAME_MGR::destroy_inst_schema(VYR_INSTANCE_SCHEMA* schema) {
  checked_mgr()->unregister_ischema(schema);
}

void VYR_NAME_MGR::swap_ischema(VYR_INSTANCE_NAME* a, VYR_INSTANCE_NAME* b) {
  VYR_INSTANCE_SCHEMA* schema_a = a->get_schema();
  a->set_schema(b->get_schema());
  b->set_schema(schema_a);
}

VYR_SOURCE_COMPONENT* VYR_NAME_MGR::get_source_component(uint32_t id) {
  VYR_NAME_MGR* mgr = global_mgr();
  VYR_ASSERT(mgr != 0);
  VYR_ACTION_PT_INSTANCE* inst = mgr->get_record_inst();
  VYR_ASSERT_TEXT(inst != nullptr,
                  "Illegal name mgr state: compilation or simulation inst is not set.");
  VYR_SOURCE_COMPONENT_COL* col = inst->get_source_components();
  return col ? col->get_source_component_from_id(id) : nullptr;
}

uint32_t VYR_NAME_MGR::get_source_component_id(const VYR_SOURCE_COMPONENT* component) {
  return component ? component->get_id() : 0;
}

// ---------------------------------------------------------------------------------------
// Forwards to the open instance

bool VYR_NAME_MGR::set_iname_library(VYR_INSTANCE_NAME* name, const char* library) {
  VYR_NAME_MGR* nmgr = global_mgr();
  VYR_ASSERT(nmgr != 0);
  if (!nmgr->m_cap_inst) return false;
  return static_cast<VYR_ACTION_PT_INSTANCE*>(nmgr->m_cap_inst)->set_iname_library(name, library);
}

void VYR_NAME_MGR::get_iname_library(VYR_INSTANCE_NAME* name, std::string* library) {
  VYR_NAME_MGR* nmgr = global_mgr();
  VYR_ASSERT(nmgr != 0);
  library->clear();
  if (nmgr->m_cap_inst) {
    static_cast<const VYR_ACTION_PT_INSTANCE*>(nmgr->m_cap_inst)->get_iname_library(name, library);
  }
}

void VYR_NAME_MGR::enable_asgn_cache() {
  if (VYR_NAME_SERVICE* service = vyr_attach_to_static_name_service()) service->enable_asgn_cache();
}

void VYR_NAME_MGR::disable_asgn_cache() {
  if (VYR_NAME_SERVICE* service = vyr_attach_to_static_name_service()) {
    service->disable_asgn_cache();
  }
}

VYR_ASGN_RESOLUTION_CACHE* VYR_NAME_MGR::get_asgn_cache() const {
  VYR_NAME_SERVICE* service = vyr_attach_to_static_name_service();
  return service ? service->get_asgn_cache() : nullptr;
}

VYR_NAME_INFO_MGR* VYR_NAME_MGR::get_name_info_mgr(VYR_ACTION_PT_INSTANCE* inst) const {
  VYR_ACTION_PT_INSTANCE* chosen = inst ? inst : get_record_inst();
  return chosen ? static_cast<const VYR_ACTION_PT_INSTANCE*>(chosen)->get_name_info_mgr() : nullptr;
}

VYR_ISCHEMA_MGR* VYR_NAME_MGR::get_ischema_mgr(VYR_ACTION_PT_INSTANCE* inst) const {
  VYR_ACTION_PT_INSTANCE* chosen = inst ? inst : get_record_inst();
  return chosen ? static_cast<const VYR_ACTION_PT_INSTANCE*>(chosen)->get_ischema_mgr() : nullptr;
}

VYR_ASGN_INFO_MGR* VYR_NAME_MGR::get_asgn_info_mgr(VYR_ACTION_PT_INSTANCE* inst) const {
  VYR_ACTION_PT_INSTANCE* chosen = inst;
  if (!chosen) chosen = m_asgn_context;
  if (!chosen) chosen = get_record_inst();
  return chosen ? static_cast<const VYR_ACTION_PT_INSTANCE*>(chosen)->get_asgn_info_mgr() : nullptr;
}

bool VYR_NAME_MGR::add_synonym(VYR_INSTANCE_NAME* name, VYR_INSTANCE_NAME* synonym) {
  if (!m_cap_inst) return false;
  return static_cast<VYR_ACTION_PT_INSTANCE*>(m_cap_inst)->add_synonym(name, synonym);
}

bool VYR_NAME_MGR::remove_synonym(VYR_INSTANCE_NAME* name, VYR_INSTANCE_NAME* synonym) {
  if (!m_cap_inst) return false;
  return static_cast<VYR_ACTION_PT_INSTANCE*>(m_cap_inst)->remove_synonym(name, synonym);
}

bool VYR_NAME_MGR::has_synonyms(const VYR_INSTANCE_NAME* name) const {
  if (!m_cap_inst) return false;
  return static_cast<const VYR_ACTION_PT_INSTANCE*>(m_cap_inst)->has_synonyms(name);
}

bool VYR_NAME_MGR::get_synonyms(const VYR_INSTANCE_NAME* name, VYR_INAME_VEC* synonyms) const {
  if (!m_cap_inst) {
    if (synonyms) synonyms->clear();
    return false;
  }
  return static_cast<const VYR_ACTION_PT_INSTANCE*>(m_cap_inst)->get_synonyms(name, synonyms);
}

bool VYR_NAME_MGR::adopt_synonyms(const VYR_INSTANCE_NAME* from, VYR_INSTANCE_NAME* to) {
  if (!m_cap_inst) return false;
  return static_cast<VYR_ACTION_PT_INSTANCE*>(m_cap_inst)->adopt_synonyms(from, to);
}

VYR_NAME_ID_VEC* VYR_NAME_MGR::get_internal_synonyms(uint32_t id) const {
  if (!m_cap_inst) return nullptr;
  return static_cast<const VYR_ACTION_PT_INSTANCE*>(m_cap_inst)->get_internal_synonyms(id);
}

void VYR_NAME_MGR::set_internal_synonyms(uint32_t id, VYR_NAME_ID_VEC* ids) {
  if (m_cap_inst) static_cast<VYR_ACTION_PT_INSTANCE*>(m_cap_inst)->set_internal_synonyms(id, ids);
}

// ---------------------------------------------------------------------------------------
// The current assignment-record manager

VYR_ASGN_INFO_MGR* VYR_ASGN_INFO_UTIL::get_current_asgn_info_mgr() {
  VYR_NAME_MGR* name_mgr = global_mgr();
  VYR_ASSERT(name_mgr != 0);
  VYR_ASGN_INFO_MGR* asgn_mgr = name_mgr->get_asgn_info_mgr(nullptr);
  VYR_ASSERT(asgn_mgr != 0);
  return asgn_mgr;
}

// ---------------------------------------------------------------------------------------
// User interface

void VYR_UI_NAME_MGR_IMPL::open_cap_inst(VYR_CMP_ACTION_PT_INSTANCE* inst) {
  if (VYR_NAME_MGR* mgr = global_mgr()) mgr->open_cap_inst(inst);
}

void VYR_UI_NAME_MGR_IMPL::close_cap_inst() {
  if (VYR_NAME_MGR* mgr = global_mgr()) mgr->close_cap_inst(nullptr);
}

VYR_CMP_ACTION_PT_INSTANCE* VYR_UI_NAME_MGR_IMPL::get_cap_inst() {
  VYR_NAME_MGR* mgr = global_mgr();
  return mgr ? mgr->get_cap_inst() : nullptr;
}

bool VYR_UI_NAME_MGR_IMPL::is_initialized() { return VYR_NAME_MGR::is_initialized(); }
void VYR_UI_NAME_MGR_IMPL::init() { VYR_NAME_MGR::init(); }
void VYR_UI_NAME_MGR_IMPL::uninit() { VYR_NAME_MGR::uninit(); }
VYR_UI_NAME_MGR_IMPL::~VYR_UI_NAME_MGR_IMPL() = default;

VYR_UI_NAME_MGR* vyr_get_ui_name_mgr() {
  static VYR_UI_NAME_MGR_IMPL mgr;
  return &mgr;
}
