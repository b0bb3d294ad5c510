/*
 * Connects table-driven command definitions to a Tcl interpreter, and keeps collections that
 * scripts reach by handle. A RIVU_CMD splits a definition's argument table into options and
 * positionals; RIVU_ARGS checks the words of a call against it and holds what was given for its
 * getters. Package commands are gathered between rivu_begin_package_setup and
 * rivu_end_package_setup, and are created or deleted according to the setup's removing flag. The
 * interpreter, the setup in progress and the collections share one non-recursive mutex, so code
 * that holds it must not call a function here that locks it.
 */
#include "pyr_script/pyr_script.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "pyr_notes/pyr_notes.h"

namespace {

const char* arg_name(const RIVU_CMD_DEFINITION* d, int arg) { return d->m_arg_to_string(arg); }

// The list ends at 0, so 0 can never be a member. The parser relies on this: a value text that
// converts to 0 is refused by every list.
bool in_list(const int32_t* list, int value) {
  for (; *list != 0; ++list) {
    if (*list == value) return true;
  }
  return false;
}

// Builds the option list used in messages and help: a group of two options a and b gives "-a, -b",
// an empty group gives an empty text.
std::string group_text(const RIVU_CMD_DEFINITION* d, const int32_t* group) {
  std::string text;
  for (; *group != 0; ++group) {
    if (!text.empty()) text += ", ";
    text += "-";
    text += arg_name(d, *group);
  }
  return text;
}

// A dash followed by a digit or a point is a (negative) number, not an option.
bool is_option_text(const char* text) {
  if (text[0] != '-') return false;
  // For "-" alone this reads the closing zero, so a single dash counts as an option, while "-5"
  // and "-.5" do not.
  const char c = text[1];
  return !((c >= '0' && c <= '9') || c == '.');
}

// Package setup and the interpreter.
struct PACKAGE_SETUP {
  std::string m_package;
  bool m_removing = false;
  bool m_active = false;
  std::vector<RIVU_CALLBACK> m_pending;
};

std::mutex g_mutex;
Tcl_Interp* g_interp = nullptr;
PACKAGE_SETUP g_setup;
// Commands of each package, by package name.
std::map<std::string, std::vector<std::string>> g_package_commands;

std::map<std::string, std::vector<std::string>>& package_commands() { return g_package_commands; }

// Collections by handle; what is left is freed when the layer unloads.
struct COLLECTIONS {
  uint64_t m_next = 1;
  std::map<std::string, std::unique_ptr<RIVU_TCL_COLLECTION_ITER>> m_by_handle;
} g_collections;

COLLECTIONS& collections() { return g_collections; }

// Runs when Tcl deletes the interpreter, so that g_interp does not dangle. The comparison keeps a
// different, newer interpreter in place.
void forget_interpreter(ClientData, Tcl_Interp* interp) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_interp == interp) g_interp = nullptr;
}

// The collection named by argv[index] of a call with `wanted` words; null (and the reason as
// the result) for a wrong word count or an unknown handle.
RIVU_TCL_COLLECTION_ITER* collection_arg(Tcl_Interp* interp, int argc, const char* argv[],
                                         int wanted, int index, const char* usage) {
  if (argc != wanted) {
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("wrong # args: should be \"%s %s\"", argv[0], usage));
    return nullptr;
  }
  RIVU_TCL_COLLECTION_ITER* iter = rivu_find_collection(argv[index]);
  if (iter == nullptr) {
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("no such collection \"%s\"", argv[index]));
  }
  return iter;
}

// Copies the member texts out by walking the iterator from its start, which moves the position the
// iterator itself holds.
std::vector<std::string> members(RIVU_TCL_COLLECTION_ITER* iter) {
  std::vector<std::string> texts;
  for (iter->first(); !iter->is_done(); iter->next()) texts.push_back(iter->current_string());
  return texts;
}

int collection_count_cmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  RIVU_TCL_COLLECTION_ITER* iter = collection_arg(interp, argc, argv, 2, 1, "handle");
  if (iter == nullptr) return TCL_ERROR;
  Tcl_SetObjResult(interp, Tcl_NewWideIntObj(Tcl_WideInt(iter->count())));
  return TCL_OK;
}

int collection_list_cmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  RIVU_TCL_COLLECTION_ITER* iter = collection_arg(interp, argc, argv, 2, 1, "handle");
  if (iter == nullptr) return TCL_ERROR;
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (const std::string& text : members(iter)) {
    // Each member becomes one list element, so Tcl does the quoting and a text with spaces stays
    // one member.
    Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(text.c_str(), int(text.size())));
  }
  Tcl_SetObjResult(interp, list);
  return TCL_OK;
}

// Sets the variable and evaluates the body once per member, in the caller's scope. Break and
// continue are handled here as in Tcl's own loops; an error or a return from the body goes to the
// caller unchanged.
int collection_foreach_cmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  RIVU_TCL_COLLECTION_ITER* iter = collection_arg(interp, argc, argv, 4, 2, "var handle body");
  if (iter == nullptr) return TCL_ERROR;
  // The members first: the body may delete the collection.
  for (const std::string& member : members(iter)) {
    if (Tcl_SetVar(interp, argv[1], member.c_str(), TCL_LEAVE_ERR_MSG) == nullptr) return TCL_ERROR;
    const int status = Tcl_Eval(interp, argv[3]);
    if (status == TCL_BREAK) break;
    if (status == TCL_CONTINUE) continue;
    if (status != TCL_OK) return status;
  }
  // Drops what the last body left behind, so a completed loop has an empty result.
  Tcl_ResetResult(interp);
  return TCL_OK;
}

int collection_delete_cmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  // The lookup has to finish before the lock below, since rivu_find_collection takes the same
  // mutex. Erasing the entry destroys the iterator, so pointers to it end here.
  if (collection_arg(interp, argc, argv, 2, 1, "handle") == nullptr) return TCL_ERROR;
  std::lock_guard<std::mutex> lock(g_mutex);
  collections().m_by_handle.erase(argv[1]);
  return TCL_OK;
}

const RIVU_CALLBACK COLLECTION_COMMANDS[] = {
    {collection_count_cmd, "rivu_collection_count", nullptr},
    {collection_list_cmd, "rivu_collection_list", nullptr},
    {collection_foreach_cmd, "rivu_foreach_in_collection", nullptr},
    {collection_delete_cmd, "rivu_collection_delete", nullptr},
    {nullptr, nullptr, nullptr}};

// The table ends at an entry with a null handler. Tcl replaces an existing command of the same
// name, so running a table twice leaves one command for each name.
void create_commands(Tcl_Interp* interp, const RIVU_CALLBACK* table) {
  for (; table->m_handler != nullptr; ++table) {
    Tcl_CreateCommand(interp, table->m_name, table->m_handler, nullptr, nullptr);
  }
}

}  // namespace

// Keeps pointers into the definition and its argument table, which must therefore outlive this
// object. The table ends at an entry whose argument is 0, and table order is kept within both
// lists, so the order of positionals there is their order on the command line.
RIVU_CMD::RIVU_CMD(const RIVU_CMD_DEFINITION* definition) : m_definition(definition) {
  if (definition == nullptr || definition->m_args == nullptr) {
    MSG_INTERNAL_ERROR::report("definition != 0", "RIVU", __FILE__, __LINE__);
  }
  for (const RIVU_ARG_ENTRY* e = definition->m_args; e->m_arg != 0; ++e) {
    if ((e->m_kind & RIVU_ARG_POSITIONAL) != 0) {
      m_positionals.push_back(e);
    } else {
      m_options.push_back(e);
    }
  }
}

const RIVU_ARG_ENTRY* RIVU_CMD::find_option(int arg) const {
  for (const RIVU_ARG_ENTRY* e : m_options) {
    if (e->m_arg == arg) return e;
  }
  return nullptr;
}

// The synopsis comes first, for example "Usage: cmd [-a <value>] [-b] <c>", and is all there is
// below RIVU_HELP. From RIVU_HELP on, the package, a line per argument and the group rules follow;
// the permitted values are added from RIVU_HELP_LONG.
std::string RIVU_CMD::usage(int level) const {
  const RIVU_CMD_DEFINITION* d = m_definition;
  std::string text = "Usage: ";
  text += d->m_command;
  for (const RIVU_ARG_ENTRY* e : m_options) {
    text += " [-";
    text += arg_name(d, e->m_arg);
    if (e->m_takes_value != 0) text += " <value>";
    text += "]";
  }
  for (const RIVU_ARG_ENTRY* e : m_positionals) {
    text += " <";
    text += arg_name(d, e->m_arg);
    text += ">";
  }
  if (level < RIVU_HELP) return text;
  text += "\n  Package: ";
  text += d->m_package;
  for (const RIVU_ARG_ENTRY* e : m_options) {
    text += "\n  -";
    text += arg_name(d, e->m_arg);
    text += e->m_takes_value != 0 ? "  (takes a value)" : "  (switch)";
    if (level >= RIVU_HELP_LONG && e->m_values != nullptr && d->m_value_to_string != nullptr) {
      text += " one of:";
      for (const int32_t* v = e->m_values; *v != 0; ++v) {
        text += " ";
        text += d->m_value_to_string(*v);
      }
    }
  }
  for (const RIVU_ARG_ENTRY* e : m_positionals) {
    text += "\n  <";
    text += arg_name(d, e->m_arg);
    text += ">  (required)";
  }
  if (d->m_exclusive != nullptr) {
    for (const int32_t* const* g = d->m_exclusive; *g != nullptr; ++g) {
      text += "\n  At most one of: " + group_text(d, *g);
    }
  }
  if (d->m_required != nullptr) {
    for (const int32_t* const* g = d->m_required; *g != nullptr; ++g) {
      text += "\n  At least one of: " + group_text(d, *g);
    }
  }
  return text;
}

const RIVU_ARGS::GIVEN* RIVU_ARGS::find(int arg) const {
  for (const GIVEN& g : m_given) {
    if (g.m_arg == arg) return &g;
  }
  return nullptr;
}

// Runs in stages: help, then the words from left to right, then missing positionals, then the
// exclusive and required groups. The first failure stops the later stages and its text becomes the
// interpreter's result. Earlier contents are cleared first, so one object can serve several calls.
int RIVU_ARGS::process_tcl_command_arguments(const RIVU_CMD* cmd, bool* help_shown, int argc,
                                             const char* argv[]) {
  m_cmd = cmd;
  m_given.clear();
  m_positionals.clear();
  if (help_shown != nullptr) *help_shown = false;
  const RIVU_CMD_DEFINITION* d = cmd->definition();
  Tcl_Interp* interp = m_interp != nullptr ? m_interp : rivu_get_interpreter();
  std::string error;
  // Only records the text, prefixed with the command name; it is handed to the interpreter in one
  // place at the end.
  auto fail = [&](const std::string& text) {
    error = std::string(d->m_command) + ": " + text;
    return TCL_ERROR;
  };
  int status = TCL_OK;
  // A help request wins over everything else on the line.
  for (int i = 1; i < argc; ++i) {
    if (!is_option_text(argv[i])) continue;
    const int arg = d->m_option_from_string(argv[i] + 1);
    if (arg >= RIVU_HELP_SHORT && arg <= RIVU_HELP_LONG) {
      if (help_shown != nullptr) *help_shown = true;
      if (interp != nullptr) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj(cmd->usage(arg).c_str(), -1));
      }
      // Help returns TCL_OK with nothing stored, so the caller has to look at *help_shown to tell
      // it from a parsed command.
      return TCL_OK;
    }
  }
  for (int i = 1; i < argc && status == TCL_OK; ++i) {
    const char* text = argv[i];
    if (!is_option_text(text)) {
      // Words beyond the declared positionals are refused here; too few are noticed only after the
      // loop, as options may stand between them.
      if (m_positionals.size() >= cmd->positionals().size()) {
        status = fail(std::string("unexpected argument \"") + text + "\"");
      } else {
        m_positionals.push_back(text);
      }
      continue;
    }
    const int arg = d->m_option_from_string(text + 1);
    // Besides unknown text, this refuses an option that the converter knows but this command's
    // table does not list.
    const RIVU_ARG_ENTRY* entry = arg == 0 ? nullptr : cmd->find_option(arg);
    if (entry == nullptr) {
      status = fail(std::string("unknown or ambiguous option \"") + text + "\"");
      break;
    }
    // Keeps at most one entry per option in m_given, so find() has a single answer and the group
    // counts below count options, not repeats.
    if (find(arg) != nullptr) {
      status = fail(std::string("option \"-") + arg_name(d, arg) + "\" given twice");
      break;
    }
    GIVEN given{arg, std::string()};
    if (entry->m_takes_value != 0) {
      if (i + 1 >= argc) {
        status = fail(std::string("option \"-") + arg_name(d, arg) + "\" needs a value");
        break;
      }
      // Takes the next word whatever it looks like, and the increment keeps the loop from reading
      // it again. In "-a -b", where a takes a value, "-b" is the value of a.
      given.m_value = argv[++i];
      // An empty value stands for the option's absence, whatever its list.
      if (entry->m_values != nullptr && !given.m_value.empty()) {
        const int value =
            d->m_value_from_string != nullptr ? d->m_value_from_string(given.m_value.c_str()) : 0;
        if (!in_list(entry->m_values, value)) {
          std::string allowed;
          for (const int32_t* v = entry->m_values; *v != 0 && d->m_value_to_string != nullptr;
               ++v) {
            allowed += allowed.empty() ? "" : ", ";
            allowed += d->m_value_to_string(*v);
          }
          status = fail("bad value \"" + given.m_value + "\" for option \"-" + arg_name(d, arg) +
                        "\": must be one of " + allowed);
          break;
        }
      }
    }
    m_given.push_back(given);
  }
  if (status == TCL_OK && m_positionals.size() < cmd->positionals().size()) {
    // The number of positionals read is also the index of the first missing one: with one of two
    // given, index 1 names the second.
    status = fail(std::string("missing argument <") +
                  arg_name(d, cmd->positionals()[m_positionals.size()]->m_arg) + ">");
  }
  if (status == TCL_OK && d->m_exclusive != nullptr) {
    for (const int32_t* const* g = d->m_exclusive; *g != nullptr && status == TCL_OK; ++g) {
      int given = 0;
      // Counts the group's options that were given. With -a and -b both present the count is 2 and
      // an exclusive group fails; a required group below fails only at 0.
      for (const int32_t* a = *g; *a != 0; ++a) given += find(*a) != nullptr ? 1 : 0;
      if (given > 1) status = fail("at most one of " + group_text(d, *g) + " may be given");
    }
  }
  if (status == TCL_OK && d->m_required != nullptr) {
    for (const int32_t* const* g = d->m_required; *g != nullptr && status == TCL_OK; ++g) {
      int given = 0;
      for (const int32_t* a = *g; *a != 0; ++a) given += find(*a) != nullptr ? 1 : 0;
      if (given == 0) status = fail("one of " + group_text(d, *g) + " must be given");
    }
  }
  if (status != TCL_OK && interp != nullptr) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(error.c_str(), int(error.size())));
  }
  return status;
}

bool RIVU_ARGS::get_no_arg_option(int arg) const { return find(arg) != nullptr; }

// An absent option and an empty value both give "". The pointer refers to text stored in this
// object, so it lasts no longer than the next parse.
const char* RIVU_ARGS::get_one_arg_option(int arg) const {
  const GIVEN* g = find(arg);
  return g != nullptr ? g->m_value.c_str() : "";
}

// Converts the text again at each call instead of storing the number found during parsing; an
// absent option is converted as the empty text.
int RIVU_ARGS::get_enum_arg_option(int arg) const {
  if (m_cmd == nullptr || m_cmd->definition()->m_value_from_string == nullptr) return 0;
  return m_cmd->definition()->m_value_from_string(get_one_arg_option(arg));
}

// Counts from 0 over the positionals alone, leaving out options and their values. An index out of
// range gives "".
const char* RIVU_ARGS::get_one_arg_pos_option(int index) const {
  return index >= 0 && size_t(index) < m_positionals.size() ? m_positionals[index].c_str() : "";
}

namespace {

// Whether the object at `object` is the program or one of the libraries it names.
bool loaded_with_the_program(const link_map* object) {
  void* self = dlopen(nullptr, RTLD_NOW);
  link_map* program = nullptr;
  if (self == nullptr || dlinfo(self, RTLD_DI_LINKMAP, &program) != 0 || program == nullptr) {
    if (self != nullptr) dlclose(self);
    return true;  // unknown: the program's own case
  }
  // The handle served only to reach the link map; the program itself stays loaded, so the map is
  // still usable after the close.
  dlclose(self);
  if (object == program) return true;
  const char* name = object->l_name != nullptr ? object->l_name : "";
  const char* slash = std::strrchr(name, '/');
  // Needed entries are compared by file name, so a path such as "/usr/lib/libx.so.1" is cut to
  // "libx.so.1".
  const std::string base = slash != nullptr ? slash + 1 : name;
  const ElfW(Dyn)* dyn = program->l_ld;
  uintptr_t strtab = 0;
  for (const ElfW(Dyn)* d = dyn; d->d_tag != DT_NULL; ++d) {
    if (d->d_tag == DT_STRTAB) strtab = uintptr_t(d->d_un.d_ptr);
  }
  if (strtab == 0) return false;
  // The loader relocates the entry in place on some systems, not on others.
  if (strtab < uintptr_t(program->l_addr)) strtab += uintptr_t(program->l_addr);
  for (const ElfW(Dyn)* d = dyn; d->d_tag != DT_NULL; ++d) {
    // A DT_NEEDED value is an offset into the string table, so the table's address must be settled
    // before this pass.
    if (d->d_tag == DT_NEEDED && base == reinterpret_cast<const char*>(strtab + d->d_un.d_val)) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Identifies the calling library by this function's return address, so it must be called directly
// from the library in question; a wrapper elsewhere would be judged in its place. When the caller
// cannot be determined the answer is false.
bool rivu_is_dynamically_loading() {
  Dl_info info;
  link_map* caller = nullptr;
  if (dladdr1(__builtin_return_address(0), &info, reinterpret_cast<void**>(&caller),
              RTLD_DL_LINKMAP) == 0 ||
      caller == nullptr) {
    return false;
  }
  return !loaded_with_the_program(caller);
}

// Opens a setup, which has to be closed by rivu_end_package_setup before another begins. With
// removing set, the end call creates no commands and rivu_unregister_package becomes permitted.
void rivu_begin_package_setup(const char* package, const char* /*version*/, const char* /*library*/,
                              const char* /*package_file*/, bool removing) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_setup.m_active) {
    MSG_INTERNAL_ERROR::report("!package_setup_active", "RIVU", __FILE__, __LINE__);
  }
  g_setup.m_package = package != nullptr ? package : "";
  g_setup.m_removing = removing;
  g_setup.m_active = true;
  g_setup.m_pending.clear();
}

// Copies the entries for creation at the end call and notes their names under the package. The
// names outlast the setup, because a later removing setup finds the commands to delete through
// them.
void rivu_register_callbacks(const RIVU_CALLBACK* table) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_setup.m_active) {
    MSG_INTERNAL_ERROR::report("package_setup_active", "RIVU", __FILE__, __LINE__);
  }
  std::vector<std::string>& names = package_commands()[g_setup.m_package];
  names.clear();
  for (; table != nullptr && table->m_handler != nullptr; ++table) {
    g_setup.m_pending.push_back(*table);
    names.push_back(table->m_name);
  }
}

// Needs a setup begun with removing set. A package that registered nothing, or a null interpreter,
// leaves nothing to do.
void rivu_unregister_package(Tcl_Interp* interp) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_setup.m_active || !g_setup.m_removing) {
    MSG_INTERNAL_ERROR::report("package_setup_removing", "RIVU", __FILE__, __LINE__);
  }
  auto found = package_commands().find(g_setup.m_package);
  if (found == package_commands().end() || interp == nullptr) return;
  for (const std::string& name : found->second) Tcl_DeleteCommand(interp, name.c_str());
}

void rivu_end_package_setup() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_setup.m_active) {
    MSG_INTERNAL_ERROR::report("package_setup_active", "RIVU", __FILE__, __LINE__);
  }
  if (!g_setup.m_removing && g_interp != nullptr) {
    // create_commands walks to a null handler, so the gathered entries need this terminator. The
    // collection commands are created along with every package, so they exist whichever package
    // comes first.
    g_setup.m_pending.push_back({nullptr, nullptr, nullptr});
    create_commands(g_interp, g_setup.m_pending.data());
    create_commands(g_interp, COLLECTION_COMMANDS);
  }
  // Clears the active flag along with the rest, even when no interpreter was set and no command
  // was created.
  g_setup = PACKAGE_SETUP();
}

Tcl_Interp* rivu_get_interpreter() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_interp;
}

void rivu_set_interpreter(Tcl_Interp* interp) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Setting the same interpreter again would otherwise remove and re-add its deletion callback for
  // nothing. On a change, the old interpreter's callback is withdrawn before the new one is
  // watched.
  if (g_interp == interp) return;
  if (g_interp != nullptr) Tcl_DontCallWhenDeleted(g_interp, forget_interpreter, nullptr);
  g_interp = interp;
  if (interp != nullptr) Tcl_CallWhenDeleted(interp, forget_interpreter, nullptr);
}

// Text for the result is appended, so several calls build one result with no separator between
// them. Output to stdout, also used when there is no interpreter, ends each text with a newline.
void rivu_tcl_output(Tcl_Interp* interp, const char* text, bool to_result) {
  if (text == nullptr) text = "";
  if (to_result && interp != nullptr) {
    Tcl_AppendResult(interp, text, static_cast<char*>(nullptr));
  } else {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
  }
}

// Replaces the result instead of appending to it. The status is not touched, so the command still
// has to return TCL_ERROR itself.
void rivu_error_msg(Tcl_Interp* interp, const char* text) {
  if (interp == nullptr) return;
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text != nullptr ? text : "", -1));
}

std::string RIVU_TCL_COLLECTION_ITER::current_string() const { return std::to_string(current()); }

// Takes ownership of the iterator whatever the second argument says. A null iterator yields an
// empty handle and uses up no number; the first collection is "rivu_collection1".
std::string rivu_create_collection(RIVU_TCL_COLLECTION_ITER* iter, bool /*owned*/) {
  if (iter == nullptr) return std::string();
  std::lock_guard<std::mutex> lock(g_mutex);
  COLLECTIONS& c = collections();
  std::string handle = "rivu_collection" + std::to_string(c.m_next++);
  c.m_by_handle[handle].reset(iter);
  return handle;
}

// The table keeps ownership, so the returned pointer is valid only until the collection is
// deleted. The lock covers the lookup, not the later use of the iterator.
RIVU_TCL_COLLECTION_ITER* rivu_find_collection(const char* handle) {
  if (handle == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  COLLECTIONS& c = collections();
  auto found = c.m_by_handle.find(handle);
  return found != c.m_by_handle.end() ? found->second.get() : nullptr;
}

size_t rivu_collection_count() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return collections().m_by_handle.size();
}
