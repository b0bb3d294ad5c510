// Bodies of the debug commands and their state.
#include "vyr_tcl_debug_sys.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "lodeasgn/lodeasgn.h"
#include "lodepersist/lodepersist.h"
#include "pyr_basics/pyr_basics.h"
#include "pyr_files/pyr_files.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_assert.h"
#include "vyr_design_unit_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_options_sys.h"
#include "vyr_root_file_sys.h"
#include "vyr_search_engine_sys.h"
#include "vyr_section_sys.h"
#include "vyr_source_file_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_tcl_sys.h"

namespace {

const char* const kNotOpened = "ERROR: VYR file not opened. Please use load_vyr to open a VYR file";
const char* const kCannotOpen = "ERROR: Can not open the specified database file.";
const char* const kBadNameId =
    "ERROR: Name Id is Invalid. No name with this Id exists in the opened database.";
const char* const kBadOptionId = "ERROR: Invalid option ID";
const char* const kBadAsgnId =
    "ERROR: Asgn Id is Invalid. Use assignment objects from get_vyr_assignments to query "
    "assignments";

// Every kind, every stage, both location answers, every origin.
const uint32_t kAllNames = 0x30CFFFC;

typedef std::vector<uint32_t> ID_VEC;

// An id argument: a whole decimal number that fits 32 bits unsigned; false for anything else.
bool parse_id(const char* text, uint32_t* id) {
  int64_t value = 0;
  // The first character must be a digit, so "-1", "+5", " 5", an empty text and null are refused
  // before the parser runs. The value is parsed into 64 bits so that the range can be tested:
  // 4294967295 is accepted and 4294967296 is refused. On failure *id keeps whatever the caller put
  // there, so callers look at the result before using it.
  if (!text || text[0] < '0' || text[0] > '9' || !gen_parse_int64(text, &value) ||
      value > int64_t(UINT32_MAX))
    return false;
  *id = uint32_t(value);
  return true;
}

void output(Tcl_Interp* interp, const std::string& text) {
  rivu_tcl_output(interp, text.c_str(), true);
}
// Decimal texts, "%d" and "%u".
std::string decimal(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}
std::string decimal_unsigned(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%u", value);
  return text;
}
void output_number(Tcl_Interp* interp, int value) { output(interp, decimal(value)); }

// Hands the ids to the binding library as a collection and outputs its handle.
void output_collection(Tcl_Interp* interp, ID_VEC* ids, const char* what) {
  // An empty vector takes the same path, so a query that matched nothing is not reported as an
  // error here. The text in what is used just for the assertion and tells the commands apart.
  RIVU_TCL_COLLECTION_ITER* iter = new VYR_TCL_COLLECTION_ITER(ids);
  VYR_ASSERT_TEXT(iter != 0, what);
  output(interp, rivu_create_collection(iter, false));
}

// Stands in 0 for a missing name, so a parent, group or origin that may be null can be passed
// straight in.
int name_id(const VYR_INSTANCE_NAME* name) { return name ? int(name->get_name_id()) : 0; }

// The loaded database, or null after reporting that none is loaded.
VYR_CMP_ACTION_PT_INSTANCE* loaded_or_report(Tcl_Interp* interp) {
  // On null the error has already gone to the interpreter, so the caller just returns without
  // adding a message of its own.
  VYR_CMP_ACTION_PT_INSTANCE* cap = VYR_TCL_STATE::get().loaded();
  if (!cap) rivu_error_msg(interp, kNotOpened);
  return cap;
}

// The name is dereferenced without a test, so callers must rule out null first.
std::string short_hpath(const VYR_INSTANCE_NAME* name, VYR_HPATH_FORMAT_TYPE format) {
  std::string path;
  name->get_short_hpath(&path, format);
  return path;
}

// The end of an option as an instance name, null when it is some other target.
const VYR_INSTANCE_NAME* as_name(const VYR_OPTION_TARGET* target) {
  return target ? target->dynamic_cast_to_VYR_INSTANCE_NAME() : nullptr;
}

std::string variable_name(const VYR_ASSIGNMENT* asgn) {
  // A type without a text becomes an empty string, because building a std::string from a null
  // pointer is undefined.
  const char* text = mrv_variable_type_to_string(asgn->get_mrv_type());
  return text ? text : "";
}

// Gives the name of the section's type, not the section's own name; -section_id outputs the
// latter. An assignment without a section gives an empty text.
std::string section_name(const VYR_ASSIGNMENT* asgn) {
  const VYR_SECTION* section = asgn->get_section();
  if (!section) return std::string();
  const char* text = mrv_get_section_name(section->get_section_type());
  return text ? text : "";
}

std::string flag_answer(const VYR_ASSIGNMENT* asgn, unsigned flag) {
  return asgn->test_flag(vyr_asgn_flag(flag)) ? "1" : "0";
}

// Tries argument kinds 1 to 10 in order and lists those the assignment has a value for, as "NAME:
// value". Such an item contains a space, so the merge wraps it in braces and a script still reads
// it as one element.
std::string arguments_list(const VYR_ASSIGNMENT* asgn) {
  std::vector<std::string> items;
  std::string value;
  for (int kind = 1; kind <= 10; ++kind) {
    MRV_ARGUMENT_TYPE_ENUM argument = static_cast<MRV_ARGUMENT_TYPE_ENUM>(kind);
    if (!asgn->get_argument_value(argument, value)) continue;
    const char* name = mrv_convert_argument_to_string(argument);
    items.push_back(std::string(name ? name : "") + ": " + value);
  }
  return vyr_tcl_merge_list(items);
}

// -type, -value, -from and -from_id of get_vyr_options and get_vyr_assignment, read once per
// command from the call's arguments; the -from search runs once.
class VYR_TCL_FILTER {
 public:
  // The scope is set up in the initializer list because the lookups in the body, get_iname and the
  // search engine, work on the opened database. The calling command already holds a scope of its
  // own; this second one then finds the name manager in place and leaves its removal to the outer
  // one.
  VYR_TCL_FILTER(VYR_TCL_COMMAND cmd, VYR_CMP_ACTION_PT_INSTANCE* cap, int argc, const char** argv)
      : m_scope(cap) {
    RIVU_ARGS args;
    bool help = false;
    if (args.process_tcl_command_arguments(vyr_tcl_get_cmd_cache(cmd), &help, argc, argv) !=
            TCL_OK ||
        help) {
      // A failed parse or a help request leaves the remaining members at their defaults. m_fails
      // then rejects each candidate, so the command ends with an empty collection instead of an
      // unfiltered one.
      m_fails = true;
      return;
    }
    // get_no_arg_option serves as the test for whether an option was given, even for options that
    // carry a value. The separate flag lets an empty -value be a real filter: it then matches
    // assignments whose value text is empty, while leaving -value out matches any.
    m_has_type = args.get_no_arg_option(VYR_AUTO_ARG_TYPE);
    m_type = args.get_one_arg_option(VYR_AUTO_ARG_TYPE);
    m_has_value = args.get_no_arg_option(VYR_AUTO_ARG_VALUE);
    m_value = args.get_one_arg_option(VYR_AUTO_ARG_VALUE);
    m_has_from_id = args.get_no_arg_option(VYR_AUTO_ARG_FROM_ID);
    if (m_has_from_id) {
      // The id is resolved to a name once here, so option_passes can compare pointers instead of
      // looking the id up per option.
      m_from_id_valid = parse_id(args.get_one_arg_option(VYR_AUTO_ARG_FROM_ID), &m_from_id);
      m_from_id_name = m_from_id_valid ? VYR_NAME_MGR::get_iname(m_from_id) : nullptr;
    }
    m_has_from = args.get_no_arg_option(VYR_AUTO_ARG_FROM);
    if (m_has_from) {
      VYR_SEARCH_ENGINE engine(cap->get_rooted_at(), "", args.get_one_arg_option(VYR_AUTO_ARG_FROM),
                               kAllNames, true);
      // Without a start name there is nothing to search. The set then stays empty, and since
      // m_has_from is set, from_contains refuses all sources.
      if (engine.get_start_iname()) {
        while (VYR_INSTANCE_NAME* name = engine.find_next()) {
          m_from_names.insert(name);
          vyr_debug_msg("Found name %d (%s)", int(VYR_NAME_MGR::get_iname_id(name)),
                        short_hpath(name, VYR_HPATH_FORMAT_DEFAULT).c_str());
        }
      }
    }
  }

  // Tests one option by its own source, after the tests on the assignment it belongs to. The
  // filters given are combined: all of them must hold.
  bool option_passes(const VYR_OPTION* option) {
    if (!asgn_tests_pass(option->get_assignment())) return false;
    if (m_has_from_id && m_from_id_name && as_name(option->get_source()) != m_from_id_name)
      return false;
    if (m_has_from && !from_contains(option->get_source())) return false;
    return true;
  }

  // Tests a whole assignment. For the source filters it is enough that one generated option
  // matches, and -from_id and -from may be met by different options. An assignment without
  // generated options therefore fails as soon as either of the two is given.
  bool asgn_passes(const VYR_ASSIGNMENT* asgn) {
    if (!asgn_tests_pass(asgn)) return false;
    if (m_has_from_id) {
      bool found = false;
      // The test of found comes before the comparison with the end, so the loop stops at the first
      // match.
      for (auto it = asgn->begin_generated_option(); !found && it != asgn->end_generated_option();
           ++it) {
        const VYR_INSTANCE_NAME* source = as_name((*it)->get_source());
        // A source that is not an instance name has no id, so UINT32_MAX takes its place in the
        // comparison.
        const uint32_t id = source ? source->get_name_id() : UINT32_MAX;
        found = m_from_id_valid && id == m_from_id;
      }
      if (!found) return false;
    }
    if (m_has_from) {
      bool found = false;
      for (auto it = asgn->begin_generated_option(); !found && it != asgn->end_generated_option();
           ++it)
        found = from_contains((*it)->get_source());
      if (!found) return false;
    }
    return true;
  }

 private:
  bool asgn_tests_pass(const VYR_ASSIGNMENT* asgn) {
    // Also covers an option that has no assignment: it is rejected here, before anything below
    // dereferences the pointer.
    if (m_fails || !asgn) return false;
    if (m_has_type && variable_name(asgn) != m_type) return false;
    if (m_has_value) {
      // m_buffer is a member so that its storage can be reused from one assignment to the next.
      // The comparison is on the exact text; -value takes no wildcards.
      asgn->get_value_str(m_buffer);
      if (m_buffer != m_value) return false;
    }
    return true;
  }
  bool from_contains(const VYR_OPTION_TARGET* source) const {
    const VYR_INSTANCE_NAME* name = as_name(source);
    // The set holds non-const pointers, so the cast is needed for the lookup; the name itself is
    // not changed. Membership goes by pointer, which works because the set was filled from the
    // same open database.
    return name && m_from_names.contains(const_cast<VYR_INSTANCE_NAME*>(name));
  }

  // Declared first on purpose of order: members are built from the top and destroyed from the
  // bottom, so the database is open before the other members exist and is closed after they are
  // gone.
  VYR_TCL_CAP_SCOPE m_scope;
  bool m_fails = false;
  bool m_has_type = false, m_has_value = false, m_has_from_id = false, m_has_from = false;
  bool m_from_id_valid = false;
  std::string m_type, m_value, m_buffer;
  uint32_t m_from_id = 0;
  const VYR_INSTANCE_NAME* m_from_id_name = nullptr;
  ZRK_HASH_SET_LITE<VYR_INSTANCE_NAME*> m_from_names;
};

// The candidates of -to_id or -to; false when neither is given.
bool to_candidates(RIVU_ARGS& args, VYR_CMP_ACTION_PT_INSTANCE* cap,
                   std::vector<VYR_INSTANCE_NAME*>* names) {
  // -to_id wins when both options are given. An id that is malformed or unknown still returns true
  // with an empty list, so the walk visits nothing; returning false would make it visit the whole
  // database.
  if (args.get_no_arg_option(VYR_AUTO_ARG_TO_ID)) {
    uint32_t id = 0;
    VYR_INSTANCE_NAME* name = parse_id(args.get_one_arg_option(VYR_AUTO_ARG_TO_ID), &id)
                                  ? VYR_NAME_MGR::get_iname(id)
                                  : nullptr;
    if (name) names->push_back(name);
    return true;
  }
  if (!args.get_no_arg_option(VYR_AUTO_ARG_TO)) return false;
  std::string pattern = args.get_one_arg_option(VYR_AUTO_ARG_TO);
  // The engine is given a regular expression, so the user's wildcard pattern has to be converted
  // first. The conversion rewrites pattern in place, hence the local copy.
  gen_wildcard_to_reg_expr(pattern, false);
  VYR_SEARCH_ENGINE engine(cap->get_rooted_at(), "", pattern, kAllNames, true);
  if (engine.get_start_iname()) {
    while (VYR_INSTANCE_NAME* name = engine.find_next()) names->push_back(name);
  }
  return true;
}

// The walk shared by get_vyr_options and get_vyr_assignment: every assignment of the
// instance, or the options of the -to / -to_id names.
template <class EACH_OPTION>
void walk_options(RIVU_ARGS& args, VYR_CMP_ACTION_PT_INSTANCE* cap, EACH_OPTION&& each_option,
                  bool by_assignment, std::vector<VYR_ASSIGNMENT*>* asgns) {
  std::vector<VYR_INSTANCE_NAME*> names;
  // Without a target option the walk covers the assignments of the database. With by_assignment
  // they are collected in asgns, which must then not be null, and each_option is not called; this
  // way assignments without any generated option are seen too. Otherwise their options are passed
  // on one by one.
  if (!to_candidates(args, cap, &names)) {
    for (VYR_ASSIGNMENT_ITERATOR it = cap->begin_all_assignments();
         it != cap->end_all_assignments(); ++it) {
      VYR_ASSIGNMENT* asgn = *it;
      if (by_assignment) {
        asgns->push_back(asgn);
        continue;
      }
      for (auto o = asgn->begin_generated_option(); o != asgn->end_generated_option(); ++o)
        each_option(*o);
    }
    return;
  }
  // With a target option the walk goes through the options attached to the matched names, whatever
  // by_assignment says, and asgns is left untouched.
  for (VYR_INSTANCE_NAME* name : names) {
    for (auto o = name->begin_option(); o != name->end_option(); ++o) each_option(*o);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// State

VYR_TCL_STATE& VYR_TCL_STATE::get() {
  // The state lives on the heap behind a plain pointer, which has no destructor of its own, so the
  // exit handler can still reach it through get(). The initializer runs once, so the handler is
  // registered once.
  static VYR_TCL_STATE* state = [] {
    VYR_TCL_STATE* made = new VYR_TCL_STATE();
    // At library unload: unloads the database, then frees the tables.
    std::atexit([] { delete &VYR_TCL_STATE::get(); });
    return made;
  }();
  return *state;
}

// The body runs before the members are destroyed, so unload can still clear the id tables.
VYR_TCL_STATE::~VYR_TCL_STATE() { unload(); }

// Takes ownership: unload deletes the instance later. The old database goes first, together with
// its id tables, so ids handed out for it cannot lead to objects of the new one. The instance
// passed in must not be the one already loaded, as that would be deleted here.
void VYR_TCL_STATE::set_loaded(VYR_CMP_ACTION_PT_INSTANCE* cap) {
  unload();
  m_cap = cap;
}

void VYR_TCL_STATE::unload() {
  if (!m_cap) return;
  // The delete below needs a name manager. If none exists one is made for the duration and removed
  // at the end; one that was already there is left in place for its owner.
  const bool created = !VYR_NAME_MGR::is_initialized();
  if (created) VYR_NAME_MGR::init();
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  VYR_ASSERT_TEXT(mgr != 0, "mgr != 0");
  // The order matters: the database is open on the manager while it is deleted, and its entry is
  // closed afterwards by the call for deleted instances.
  mgr->open_cap_inst(m_cap);
  delete m_cap;
  mgr->close_cap_inst_for_delete(m_cap);
  m_cap = nullptr;
  // The tables map ids to objects that died with the database, so they are emptied in the same
  // step. Ids a script still holds are then unknown to the info commands.
  m_asgn_ids.clear();
  m_option_ids.clear();
  if (created) VYR_NAME_MGR::uninit();
}

// Opens the database on the name manager for the lifetime of the object, making the manager first
// if there is none. The flag records who made it, so nested scopes do not remove a manager that an
// outer one still uses.
VYR_TCL_CAP_SCOPE::VYR_TCL_CAP_SCOPE(VYR_CMP_ACTION_PT_INSTANCE* cap) : m_cap(cap) {
  if (!VYR_NAME_MGR::is_initialized()) {
    VYR_NAME_MGR::init();
    m_created_mgr = true;
  }
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  VYR_ASSERT_TEXT(mgr != 0, "mgr != 0");
  mgr->open_cap_inst(cap);
}

VYR_TCL_CAP_SCOPE::~VYR_TCL_CAP_SCOPE() {
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  // Closing comes before the manager is removed. The manager may be gone by now, in which case
  // there is nothing to close.
  if (mgr) mgr->close_cap_inst(m_cap);
  if (m_created_mgr) VYR_NAME_MGR::uninit();
}

VYR_TCL_COLLECTION_ITER::VYR_TCL_COLLECTION_ITER(std::vector<uint32_t>* ids) : m_ids(ids) {
  VYR_ASSERT_TEXT(ids != 0, "name_ids != 0");
}

VYR_TCL_COLLECTION_ITER::~VYR_TCL_COLLECTION_ITER() = default;

// Must not be called past the end. If the assertion returns, the second test yields 0 instead of
// reading outside the vector.
uint32_t VYR_TCL_COLLECTION_ITER::current() const {
  VYR_ASSERT_TEXT(!this->is_done(), "!this->is_done()");
  return is_done() ? 0 : (*m_ids)[m_current];
}

void VYR_TCL_COLLECTION_ITER::first() { m_current = 0; }

void VYR_TCL_COLLECTION_ITER::next() {
  VYR_ASSERT_TEXT(!this->is_done(), "!this->is_done()");
  // Stops at the end, so m_current never grows past the size and is_done stays true on repeated
  // calls.
  if (!is_done()) ++m_current;
}

// A missing vector counts as finished. With three ids the positions are 0 to 2, and the walk is
// done when m_current reaches 3.
bool VYR_TCL_COLLECTION_ITER::is_done() const { return !m_ids || m_current >= m_ids->size(); }
bool VYR_TCL_COLLECTION_ITER::has_more() const { return !is_done(); }
// The total number of ids, not the number still to come; it does not depend on m_current.
uint32_t VYR_TCL_COLLECTION_ITER::count() const { return m_ids ? uint32_t(m_ids->size()) : 0; }

std::string vyr_tcl_merge_list(const std::vector<std::string>& texts) {
  std::vector<const char*> argv;
  argv.reserve(texts.size());
  // The pointers lead into texts, so the strings must stay unchanged until the merge is done.
  for (const std::string& text : texts) argv.push_back(text.c_str());
  // Tcl_Merge quotes where needed so that the list splits back into the same elements: "a b" and
  // "c" become "{a b} c". The result is a block of Tcl's own, so it is copied and then released
  // with Tcl_Free, not free or delete.
  char* merged = Tcl_Merge(int(argv.size()), argv.data());
  std::string result(merged ? merged : "");
  Tcl_Free(merged);
  return result;
}

// ---------------------------------------------------------------------------------------
// Bodies

void vyr_tcl_close_all_cap_inst_body(Tcl_Interp*, RIVU_ARGS&, int, const char**) {
  VYR_CMP_ACTION_PT_INSTANCE::close_all_cap_inst();
}

void vyr_tcl_load_vyr_body(Tcl_Interp* interp, RIVU_ARGS& args, int, const char**) {
  const FIO_PATH file(args.get_one_arg_pos_option(0));
  // The existence test uses the path as typed, with its extension, while the archive below is
  // opened by the base name without it.
  if (file.empty() || !FIO_FILE_SYSTEM::exists(file)) {
    rivu_error_msg(interp, kCannotOpen);
    return;
  }
  // An argument such as work/top.vyr becomes the absolute path ending in work/top.
  const std::string base = FIO_PATH(file.no_extension()).absolute_fullpath();
  VYR_CMP_ACTION_PT_INSTANCE* root = nullptr;
  bool ok = false;
  // The three exception types caught here all end in the same message as a plain failure to read,
  // and none of them leaves the command. Other types pass through.
  try {
    VLT_ARCHIVE archive(base.c_str());
    ok = vyr_read_cap_inst_root(root, archive);
    archive.close();
  } catch (const VLT_DATABASE_EXCEPTION&) {
    ok = false;
  } catch (const ERR_MSG_EXCEPTION&) {
    ok = false;
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok || !root) {
    rivu_error_msg(interp, kCannotOpen);
    return;
  }
  // Reached after a complete read, so a failed load leaves the database that was loaded before in
  // place, with its ids still working.
  VYR_TCL_STATE::get().set_loaded(root);
}

void vyr_tcl_unload_vyr_body(Tcl_Interp*, RIVU_ARGS&, int, const char**) {
  // With nothing loaded this does nothing and reports no error.
  VYR_TCL_STATE::get().unload();
}

void vyr_tcl_get_vyr_names_body(Tcl_Interp* interp, RIVU_ARGS& args, int, const char**) {
  VYR_CMP_ACTION_PT_INSTANCE* cap = loaded_or_report(interp);
  if (!cap) return;
  VYR_TCL_CAP_SCOPE scope(cap);
  // The mask used when the type is none of those below. The single-type masks add bits to it, for
  // example 0x8603C | 0x400 = 0x8643C for COMB. PIN is INPUT, OUTPUT and BIDIR together: 0x8607C |
  // 0x860BC | 0x8613C = 0x861FC. A new type should keep the base bits as well.
  uint32_t options = 0x8603C;
  switch (args.get_enum_arg_option(VYR_AUTO_ARG_TYPE)) {
    case VYR_AUTO_VAL_ALL:
    case VYR_AUTO_VAL_LAST: options = kAllNames; break;
    case VYR_AUTO_VAL_COMB: options = 0x8643C; break;
    case VYR_AUTO_VAL_REG: options = 0x8623C; break;
    case VYR_AUTO_VAL_PIN: options = 0x861FC; break;
    case VYR_AUTO_VAL_INPUT: options = 0x8607C; break;
    case VYR_AUTO_VAL_OUTPUT: options = 0x860BC; break;
    case VYR_AUTO_VAL_BIDIR: options = 0x8613C; break;
    case VYR_AUTO_VAL_HIERARCHY: options = 0xC603C; break;
    case VYR_AUTO_VAL_MEM: options = 0x8783C; break;
    case VYR_AUTO_VAL_BUS: options = 0x8E7FC; break;
    case VYR_AUTO_VAL_WKR: options = 0x208603C; break;
    default: break;
  }
  std::string pattern = args.get_one_arg_pos_option(0);
  gen_wildcard_to_reg_expr(pattern, false);
  // The start is taken after the pattern conversion, and the block below ends before the message,
  // so the time printed covers setting up, running and destroying the engine. The ticks are
  // divided by 1000: 1500 ticks print as 1.500 seconds.
  const uint64_t start = gen_get_tick_count();
  ID_VEC* ids = new ID_VEC();
  {
    VYR_SEARCH_ENGINE engine(cap->get_rooted_at(), "", pattern, options, true);
    if (engine.get_start_iname()) {
      while (VYR_INSTANCE_NAME* name = engine.find_next())
        ids->push_back(VYR_NAME_MGR::get_iname_id(name));
    }
  }
  vyr_debug_msg("Queried VYR search engine in %1.3f seconds",
                double(gen_get_tick_count() - start) / 1000.0);
  output_collection(interp, ids, "name_iter != 0");
}

void vyr_tcl_get_vyr_name_info_body(Tcl_Interp* interp, RIVU_ARGS& args, int, const char**) {
  VYR_CMP_ACTION_PT_INSTANCE* cap = loaded_or_report(interp);
  if (!cap) return;
  VYR_TCL_CAP_SCOPE scope(cap);
  uint32_t id = 0;
  VYR_INSTANCE_NAME* name =
      parse_id(args.get_one_arg_pos_option(0), &id) ? VYR_NAME_MGR::get_iname(id) : nullptr;
  if (!name) {
    rivu_error_msg(interp, kBadNameId);
    return;
  }
  const VYR_SOURCE_COMPONENT* component = name->get_source_component();
  // The chain answers one question per call: if several options are given, the first in this order
  // wins, and with none of them nothing is output.
  if (args.get_no_arg_option(VYR_AUTO_ARG_HPATH)) {
    output(interp, short_hpath(name, VYR_HPATH_FORMAT_DEFAULT));
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_PARENT)) {
    output_number(interp, name_id(name->get_m_parent()));
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_ENTITY)) {
    output(interp, component ? component->get_component_name().c_str() : "");
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_LOCATION)) {
    std::string text;
    const MSG_LOCATION_SCHEMA* location = name->get_location();
    // The name's own location comes first. Failing that, a macrofunction is traced through its
    // component to the entity of that name and on to the entity's source file. If a link is
    // missing, the text stays empty and is output as such.
    if (location) {
      text = location->get_unmodified_source();
    } else if (name->is_macrofunction() && component && component->get_component_name_size()) {
      VYR_ENTITY* entity = cap->find_entity(component->get_component_name().c_str(), false);
      VYR_SOURCE_FILE* file = entity ? entity->get_file() : nullptr;
      if (file) text = file->get_unmodified_filename();
    }
    output(interp, text);
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_CHILDREN)) {
    ID_VEC* ids = new ID_VEC();
    for (VYR_NAME_ITERATOR it = name->begin_child(); it != name->end_child(); ++it)
      ids->push_back(VYR_NAME_MGR::get_iname_id(*it));
    output_collection(interp, ids, "collection_iter != 0");
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_LIBRARY)) {
    output(interp, component ? component->get_library() : std::string());
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_GROUP_ID)) {
    // A name that is itself a group answers 0, like a name that belongs to none; the id is given
    // just for members.
    const bool member = !(name->get_flag().m_flag & VYR_INSTANCE_NAME_FLAG::GROUP);
    output_number(interp, member ? name_id(name->get_m_group()) : 0);
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_SYNTH_COUNT)) {
    output_number(interp, name->get_m_count_synthesized_from());
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_SYNTH_FROM)) {
    output_number(interp, name_id(name->get_synthesized_from()));
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_SCHEMA_FLAGS)) {
    static const char* const kSchemaFlags[] = {
        "UNKNOWN_TYPE", "PRIMITIVE_TYPE",      "MACROFUNCTION_TYPE",
        "PORT_TYPE",    "GROUP_TYPE",          "CASE_SENSITIVE",
        "KEEP",         "FROM_ENCRYPTED_FILE", "OWN_BY_NAME",
        "VISITED",      "VHDL_BUFFER",         "FROM_ENCRYPTED_TAVRIN_IP"};
    // A name made without a schema has no flags to list.
    const VYR_INSTANCE_SCHEMA* schema = name->get_schema();
    std::vector<std::string> set;
    // Bit n of the schema flags has its text at index n - 1, and bit 0 has no text. A value of
    // 0x44 has bits 2 and 6 set and gives "PRIMITIVE_TYPE CASE_SENSITIVE". The table and the limit
    // of 12 must be changed together.
    for (int bit = 1; schema && bit <= 12; ++bit) {
      if (schema->get_flag() & (1u << bit)) set.push_back(kSchemaFlags[bit - 1]);
    }
    output(interp, vyr_tcl_merge_list(set));
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_NAME_FLAGS)) {
    output(interp, name->get_flag().get_flag_text());
  }
}

void vyr_tcl_get_vyr_options_body(Tcl_Interp* interp, RIVU_ARGS& args, int argc,
                                  const char** argv) {
  VYR_CMP_ACTION_PT_INSTANCE* cap = loaded_or_report(interp);
  if (!cap) return;
  VYR_TCL_CAP_SCOPE scope(cap);
  VYR_TCL_FILTER filter(VYR_TCL_GET_VYR_OPTIONS, cap, argc, argv);
  VYR_TCL_STATE& state = VYR_TCL_STATE::get();
  ID_VEC* ids = new ID_VEC();
  walk_options(
      args, cap,
      [&](VYR_OPTION* option) {
        // The state hands out the id and can later turn it back into the option, which is how
        // get_vyr_option_info finds it.
        if (filter.option_passes(option)) ids->push_back(state.get_option_id(option));
      },
      false, nullptr);
  output_collection(interp, ids, "opt_iter != 0");
}

void vyr_tcl_get_vyr_assignment_body(Tcl_Interp* interp, RIVU_ARGS& args, int argc,
                                     const char** argv) {
  VYR_CMP_ACTION_PT_INSTANCE* cap = loaded_or_report(interp);
  if (!cap) return;
  VYR_TCL_CAP_SCOPE scope(cap);
  VYR_TCL_FILTER filter(VYR_TCL_GET_VYR_ASSIGNMENT, cap, argc, argv);
  VYR_TCL_STATE& state = VYR_TCL_STATE::get();
  ID_VEC* ids = new ID_VEC();
  std::vector<VYR_ASSIGNMENT*> asgns;
  auto add = [&](VYR_ASSIGNMENT* asgn) {
    if (filter.asgn_passes(asgn)) ids->push_back(state.get_assignment_id(asgn));
  };
  // The walk uses one of two ways. With a target option, add runs once per option, so an
  // assignment with options on two matched names adds its id twice. Without one, the lambda is not
  // called and the assignments arrive in asgns for the loop below, once per step of the walk.
  walk_options(
      args, cap, [&](VYR_OPTION* option) { add(option->get_assignment()); }, true, &asgns);
  for (VYR_ASSIGNMENT* asgn : asgns) add(asgn);
  output_collection(interp, ids, "asgn_iter != 0");
}

void vyr_tcl_get_vyr_option_info_body(Tcl_Interp* interp, RIVU_ARGS& args, int, const char**) {
  VYR_CMP_ACTION_PT_INSTANCE* cap = loaded_or_report(interp);
  if (!cap) return;
  VYR_TCL_CAP_SCOPE scope(cap);
  VYR_TCL_STATE& state = VYR_TCL_STATE::get();
  uint32_t id = 0;
  // Looks in the table of ids handed out by the state, not in the database, so an id counts as
  // valid after an earlier query has produced it and until the database is unloaded.
  VYR_OPTION* option = parse_id(args.get_one_arg_pos_option(0), &id) ? state.option_ids().get(id)
                                                                     : nullptr;
  if (!option) {
    rivu_error_msg(interp, kBadOptionId);
    return;
  }
  VYR_ASSIGNMENT* asgn = option->get_assignment();
  // An option without an assignment gives no output and no error; the branches below would
  // dereference it.
  if (!asgn) return;
  if (args.get_no_arg_option(VYR_AUTO_ARG_SOURCE)) {
    const VYR_INSTANCE_NAME* source = as_name(option->get_source());
    // An end that is not an instance name is output as an empty text. The path format leaves out
    // entities, unlike -hpath of get_vyr_name_info, so the two texts may differ for the same name.
    output(interp, source ? short_hpath(source, VYR_HPATH_FORMAT_NO_ENTITY) : std::string());
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_TARGET)) {
    const VYR_INSTANCE_NAME* target = as_name(option->get_target());
    output(interp, target ? short_hpath(target, VYR_HPATH_FORMAT_NO_ENTITY) : std::string());
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_NAME)) {
    output(interp, variable_name(asgn));
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_ASGN_ID)) {
    output(interp, decimal_unsigned(state.get_assignment_id(asgn)));
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_VALUE)) {
    std::string value;
    output(interp, asgn->get_value_str(value));
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_SECTION)) {
    output(interp, section_name(asgn));
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_SECTION_ID)) {
    // An assignment made outside a section has no section to name.
    const VYR_SECTION* section = asgn->get_section();
    output(interp, section ? section->get_name() : std::string());
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_IS_DEFAULT_VALUE)) {
    output(interp, flag_answer(asgn, 9));
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_IS_FROM_NETLIST)) {
    output(interp, flag_answer(asgn, 5));
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_IS_MOVED_BY_COMPILER)) {
    output(interp, flag_answer(asgn, 12));
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_ARGUMENTS)) {
    output(interp, arguments_list(asgn));
  }
}

void vyr_tcl_get_vyr_assignment_info_body(Tcl_Interp* interp, RIVU_ARGS& args, int, const char**) {
  VYR_CMP_ACTION_PT_INSTANCE* cap = loaded_or_report(interp);
  if (!cap) return;
  VYR_TCL_CAP_SCOPE scope(cap);
  uint32_t id = 0;
  VYR_ASSIGNMENT* asgn = parse_id(args.get_one_arg_pos_option(0), &id)
                             ? VYR_TCL_STATE::get().assignment_ids().get(id)
                             : nullptr;
  if (!asgn) {
    rivu_error_msg(interp, kBadAsgnId);
    return;
  }
  std::string text;
  if (args.get_no_arg_option(VYR_AUTO_ARG_NAME)) {
    output(interp, variable_name(asgn));
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_VALUE)) {
    output(interp, asgn->get_value_str(text));
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_FROM)) {
    output(interp, asgn->get_source_str(text));
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_TO)) {
    output(interp, asgn->get_target_str(text));
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_OPTIONS)) {
    for (auto it = asgn->begin_generated_option(); it != asgn->end_generated_option(); ++it) {
      const VYR_INSTANCE_NAME* source = as_name((*it)->get_source());
      const VYR_INSTANCE_NAME* target = as_name((*it)->get_target());
      // Makes one "source,target" pair of name ids per generated option, with -1 for an end that
      // is not an instance name: "12,-1" has name 12 as its source and no name as its target.
      const std::string pair = (source ? decimal(int(source->get_name_id())) : "-1") + "," +
                               (target ? decimal(int(target->get_name_id())) : "-1");
      // Appends to the interpreter's result element by element, so the pairs form a Tcl list.
      // Without generated options nothing is appended.
      Tcl_AppendElement(interp, pair.c_str());
    }
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_SECTION)) {
    output(interp, section_name(asgn));
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_IS_DEFAULT_VALUE)) {
    output(interp, flag_answer(asgn, 9));
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_IS_FROM_NETLIST)) {
    output(interp, flag_answer(asgn, 5));
  } else if (args.get_no_arg_option(VYR_AUTO_ARG_ARGUMENTS)) {
    output(interp, arguments_list(asgn));
  }
}
