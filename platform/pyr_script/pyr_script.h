// Tcl-binding layer: Tcl commands built from static command definitions, their argument
// parsing, usage help, results and error texts, and collections that scripts walk and count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tcl.h>

// One command of a package: {handler, command name, reserved (null)}; a table of them ends
// with an all-null entry.
typedef int (*RIVU_TCL_HANDLER)(ClientData client_data, Tcl_Interp* interp, int argc,
                                const char* argv[]);
struct RIVU_CALLBACK {
  RIVU_TCL_HANDLER m_handler;
  const char* m_name;
  void* m_reserved;
};

// Kind flags of an argument entry.
constexpr int32_t RIVU_ARG_POSITIONAL = 0x1;
constexpr int32_t RIVU_ARG_DASHED = 0x100;

// One argument of a command; a command's entries end with an all-zero entry. m_values, when
// not null, is the zero-terminated list of the values the option accepts (through the
// definition's value lookup).
struct RIVU_ARG_ENTRY {
  int32_t m_arg;
  int32_t m_takes_value;
  int32_t m_kind;
  int32_t m_reserved;
  const int32_t* m_values;
};

// Static description of one command. Lookups give 0 for a text they do not know; the option
// lookup answers 1, 2 and 3 for the help options h, help and long_help. Group lists are
// null-terminated lists of zero-terminated argument lists: at most one member of an exclusive
// group, at least one of a required group may be given.
struct RIVU_CMD_DEFINITION {
  const char* m_package;
  const char* m_command;
  const char* (*m_arg_to_string)(int arg);
  int (*m_option_from_string)(const char* text);
  const char* (*m_value_to_string)(int value);
  int (*m_value_from_string)(const char* text);
  const RIVU_ARG_ENTRY* m_args;
  const int32_t* const* m_exclusive;
  const int32_t* const* m_required;
};

constexpr int RIVU_HELP_SHORT = 1;
constexpr int RIVU_HELP = 2;
constexpr int RIVU_HELP_LONG = 3;

// The parsed form of one definition: its entries by argument value, positionals in order.
class RIVU_CMD {
 public:
  explicit RIVU_CMD(const RIVU_CMD_DEFINITION* definition);
  const RIVU_CMD_DEFINITION* definition() const { return m_definition; }
  // The entry of a named option, or null when the command has no such option.
  const RIVU_ARG_ENTRY* find_option(int arg) const;
  const std::vector<const RIVU_ARG_ENTRY*>& positionals() const { return m_positionals; }
  // Usage text: level 1 the command line, 2 with each option, 3 with the allowed values.
  std::string usage(int level) const;

 private:
  const RIVU_CMD_DEFINITION* m_definition;
  std::vector<const RIVU_ARG_ENTRY*> m_options;
  std::vector<const RIVU_ARG_ENTRY*> m_positionals;
};

// The argument parser of one call. A value must be on its option's list, except the empty
// value, which reads as the option's absence does.
class RIVU_ARGS {
 public:
  // Help texts and parse errors go to the result of interp (null: the layer's interpreter).
  explicit RIVU_ARGS(Tcl_Interp* interp = nullptr) : m_interp(interp) {}
  // Parses argv (argv[0] is the command name) against the command. A help option anywhere
  // puts the usage text in the interpreter's result, sets *help_shown and gives TCL_OK.
  // Unknown or ambiguous options, a missing or repeated value, a value off its list, a
  // missing or surplus positional, and a broken group give TCL_ERROR with the reason as the
  // result. Positional arguments are required.
  int process_tcl_command_arguments(const RIVU_CMD* cmd, bool* help_shown, int argc,
                                    const char* argv[]);
  // Whether the option was given.
  bool get_no_arg_option(int arg) const;
  // The option's value, the empty text when the option is absent.
  const char* get_one_arg_option(int arg) const;
  // The option's value through the command's value lookup (the lookup of the empty text
  // when the option is absent; 0 without a value lookup).
  int get_enum_arg_option(int arg) const;
  // The positional argument at index, the empty text when there is none.
  const char* get_one_arg_pos_option(int index) const;

 private:
  struct GIVEN {
    int m_arg;
    std::string m_value;
  };
  const GIVEN* find(int arg) const;
  Tcl_Interp* m_interp;
  const RIVU_CMD* m_cmd = nullptr;
  std::vector<GIVEN> m_given;
  std::vector<std::string> m_positionals;
};

// Whether the calling library is being loaded dynamically: it is neither part of the program
// nor one of the libraries the program names, so a shell's load command brought it in (and
// holds Tcl's package lock while the library's static objects are built).
bool rivu_is_dynamically_loading();

// Package setup. Between begin and end, register_callbacks records the commands of the
// package being set up; at end they are created in the interpreter (when there is one). With
// removing true, rivu_unregister_package deletes the package's commands from the interpreter.
void rivu_begin_package_setup(const char* package, const char* version, const char* library,
                              const char* package_file, bool removing);
void rivu_register_callbacks(const RIVU_CALLBACK* table);
void rivu_unregister_package(Tcl_Interp* interp);
void rivu_end_package_setup();

// The interpreter commands are registered with; null when there is none. A deleted
// interpreter is forgotten.
Tcl_Interp* rivu_get_interpreter();
void rivu_set_interpreter(Tcl_Interp* interp);

// Appends text to the interpreter's result (to_result) or writes it with a line feed to the
// standard output.
void rivu_tcl_output(Tcl_Interp* interp, const char* text, bool to_result);
// Sets the interpreter's result to the text; the command's status is the caller's.
void rivu_error_msg(Tcl_Interp* interp, const char* text);

// Walk over the members of a collection. current_string gives the current member as text
// (decimal).
class RIVU_TCL_COLLECTION_ITER {
 public:
  virtual ~RIVU_TCL_COLLECTION_ITER() = default;
  virtual uint32_t current() const = 0;
  virtual void first() = 0;
  virtual void next() = 0;
  virtual bool is_done() const = 0;
  virtual bool has_more() const = 0;
  virtual uint32_t count() const = 0;
  virtual std::string current_string() const;
};

// Makes a collection of an iterator and gives its handle text ("rivu_collection<n>"); the
// collection owns the iterator (with owned false, too: the flag only marks whether the caller
// keeps a copy elsewhere, and the collection still deletes it). Scripts use the handle with:
//   rivu_collection_count HANDLE       the number of members
//   rivu_collection_list HANDLE        the members as a Tcl list
//   rivu_foreach_in_collection VAR HANDLE BODY   runs BODY with VAR set to each member
//   rivu_collection_delete HANDLE      frees the collection
// Collections live until deleted, until their interpreter is deleted, or until the layer
// unloads. Null iterator gives an empty handle.
std::string rivu_create_collection(RIVU_TCL_COLLECTION_ITER* iter, bool owned);
// The iterator behind a handle, null for an unknown one.
RIVU_TCL_COLLECTION_ITER* rivu_find_collection(const char* handle);
// The number of live collections.
size_t rivu_collection_count();
