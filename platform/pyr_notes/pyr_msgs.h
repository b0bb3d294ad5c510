// Message library layer: numbered user messages, the message index, the id registrar,
// posting, source locations and the message exception.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Post types of registered ids.
enum MSG_POST_TYPE { MSG_POST_TYPE_ERROR = 0, MSG_POST_TYPE_WARNING = 2 };

// Severity level of a message that nobody set.
constexpr int MSG_DEFAULT_SEVERITY_LEVEL = 0;

// One argument of a message: a text or an integer.
struct MSG_ARG {
  bool is_text = false;
  std::string text;
  int64_t number = 0;
};

// A numbered message. The format string is "<text>/<name>"; the text carries placeholders
// %N!t! for argument N (from 1) printed with printf conversion t (s, d, i, u, x, X, c).
// "%%" stands for one percent sign.
class MSG_BASE {
 public:
  MSG_BASE() = default;
  virtual ~MSG_BASE() = default;

  // Stores the format string and reads the arguments: argument N has the type its placeholder
  // names (s: const char*, others: int). Arguments are read in the order 1, 2, ...; reading
  // stops at the first number with no placeholder, since its type is unknown.
  void fill_args(const char* format, ...);
  void fill_args_v(const char* format, va_list args);
  void set_id(int id) { m_id = id; }
  void set_severity_level(int level) { m_severity_level = level; }

  virtual MSG_POST_TYPE get_post_type() const = 0;
  // True for a message that posts as nothing.
  virtual bool is_null() const { return false; }
  virtual MSG_BASE* clone() const = 0;

  int get_id() const { return m_id; }
  int get_severity_level() const { return m_severity_level; }
  const std::string& get_format() const { return m_format; }
  const std::vector<MSG_ARG>& get_args() const { return m_args; }
  // The part of the format string after its last '/', empty without one.
  std::string get_name() const;
  // The text with every placeholder replaced by its argument (the name part left out).
  // A placeholder without argument stays as written.
  std::string get_text() const;

  // Attaches a message under this one (taking ownership); it is posted with this one.
  void add_sub_message(MSG_BASE* sub);
  const std::vector<std::shared_ptr<const MSG_BASE>>& get_sub_messages() const {
    return m_sub_messages;
  }

 private:
  std::string m_format;
  std::vector<MSG_ARG> m_args;
  // Shared by copies: attached messages are not changed after attaching.
  std::vector<std::shared_ptr<const MSG_BASE>> m_sub_messages;
  int m_id = 0;
  int m_severity_level = MSG_DEFAULT_SEVERITY_LEVEL;
};

class MSG_E : public MSG_BASE {
 public:
  MSG_POST_TYPE get_post_type() const override { return MSG_POST_TYPE_ERROR; }
  MSG_BASE* clone() const override { return new MSG_E(*this); }
};

class MSG_W : public MSG_BASE {
 public:
  MSG_POST_TYPE get_post_type() const override { return MSG_POST_TYPE_WARNING; }
  MSG_BASE* clone() const override { return new MSG_W(*this); }
};

// The warning made in place of a suppressed one: no text, no arguments, no id.
class MSG_W_NULL : public MSG_W {
 public:
  bool is_null() const override { return true; }
  MSG_BASE* clone() const override { return new MSG_W_NULL(*this); }
};

// Which message ids the user has suppressed. Thread-safe.
class MSG_INDEX {
 public:
  static MSG_INDEX& get_default_index();
  bool is_suppressed(int id) const;
  void suppress(int id);
  void unsuppress(int id);
  void clear_suppressions();

 private:
  MSG_INDEX() = default;
};

// Registers message ids with their post types for its lifetime. Registering an id that is
// already registered adds a second entry; destruction removes this registrar's entries.
class MSG_ID_REGISTRAR {
 public:
  MSG_ID_REGISTRAR(const int* ids, const int* post_types, int count);
  ~MSG_ID_REGISTRAR();
  MSG_ID_REGISTRAR(const MSG_ID_REGISTRAR&) = delete;
  MSG_ID_REGISTRAR& operator=(const MSG_ID_REGISTRAR&) = delete;

 private:
  std::vector<std::pair<int, int>> m_entries;
};

// Every registered (id, post type), in registration order.
std::vector<std::pair<int, int>> msg_get_registered_ids();
// The post type of a registered id, or -1.
int msg_get_post_type(int id);

class VLT_THUNK_INFO;
class VLT_BASE_SEGMENT;

// A source location: file, line and the source text as it was written.
class MSG_LOCATION_SCHEMA {
 public:
  // Tracked allocation, so that locations a store read makes and those made here are freed
  // alike.
  static void* operator new(size_t size);
  static void operator delete(void* p) noexcept;

  // Persistent record (library pyr_notes_vlt): "m_type", "m_file", "m_line",
  // "m_unmodified_source".
  static VLT_THUNK_INFO s_thunk;
  void vlt_transfer(VLT_BASE_SEGMENT& segment);

  // Kinds of location.
  enum TYPE { TYPE_NONE = 0, TYPE_FILE = 1, TYPE_REPORT = 2, TYPE_SOURCE = 3 };

  MSG_LOCATION_SCHEMA() = default;
  MSG_LOCATION_SCHEMA(int type, std::string file, int line, std::string unmodified_source)
      : m_type(type),
        m_file(std::move(file)),
        m_line(line),
        m_unmodified_source(std::move(unmodified_source)) {}
  virtual ~MSG_LOCATION_SCHEMA() = default;

  // A new location equal to this one.
  virtual MSG_LOCATION_SCHEMA* clone() const { return new MSG_LOCATION_SCHEMA(*this); }
  virtual int get_location_type() const { return m_type; }
  const std::string& get_file() const { return m_file; }
  int get_line() const { return m_line; }
  const std::string& get_unmodified_source() const { return m_unmodified_source; }
  bool operator==(const MSG_LOCATION_SCHEMA& other) const;
  bool operator!=(const MSG_LOCATION_SCHEMA& other) const { return !(*this == other); }

 private:
  int m_type = TYPE_NONE;
  std::string m_file;
  int m_line = 0;
  std::string m_unmodified_source;
};

// A location in a report file: the file's full path, with the line of the location it stands
// for (0 without one).
class MSG_OKT_LOCATION_SCHEMA : public MSG_LOCATION_SCHEMA {
 public:
  MSG_OKT_LOCATION_SCHEMA(const std::string& full_path, const MSG_LOCATION_SCHEMA* location);
  MSG_LOCATION_SCHEMA* clone() const override { return new MSG_OKT_LOCATION_SCHEMA(*this); }
};

// What one post delivered.
struct MSG_POSTED {
  int id = 0;
  MSG_POST_TYPE post_type = MSG_POST_TYPE_ERROR;
  int severity_level = MSG_DEFAULT_SEVERITY_LEVEL;
  std::string text;
  std::string name;
  // Location texts added before posting.
  std::vector<std::string> locations;
  // The messages attached under this one, in order.
  std::vector<MSG_POSTED> sub_messages;
};

// Posting of one message: locations may be added, then post() delivers it to the post sink.
// A null message posts nothing.
class MSG_POST {
 public:
  explicit MSG_POST(const MSG_BASE& message);
  void add_location(const char* text, const MSG_LOCATION_SCHEMA* location, const char* extra1,
                    const char* extra2);
  void post();

 private:
  bool m_null;
  MSG_POSTED m_record;
};

void msg_post(const MSG_BASE& message);

// The post sink. The default writes "Error (id): text" or "Warning (id): text" to stderr.
// Installing a null sink restores the default; the previous context is returned through
// previous_context when given.
typedef void (*MSG_POST_SINK)(void* context, const MSG_POSTED& posted);
MSG_POST_SINK msg_set_post_sink(MSG_POST_SINK sink, void* context,
                                void** previous_context = nullptr);

// Collects the posted messages for its lifetime (in place of the default sink).
class MSG_POST_CAPTURE {
 public:
  MSG_POST_CAPTURE();
  ~MSG_POST_CAPTURE();
  MSG_POST_CAPTURE(const MSG_POST_CAPTURE&) = delete;
  MSG_POST_CAPTURE& operator=(const MSG_POST_CAPTURE&) = delete;
  const std::vector<MSG_POSTED>& posted() const { return m_posted; }
  void clear() { m_posted.clear(); }

 private:
  static void sink(void* context, const MSG_POSTED& posted);
  std::vector<MSG_POSTED> m_posted;
  MSG_POST_SINK m_previous_sink;
  void* m_previous_context;
};

// An exception that carries a message; report() posts it.
class ERR_MSG_EXCEPTION : public std::exception {
 public:
  // Takes ownership of the message.
  explicit ERR_MSG_EXCEPTION(MSG_BASE* message);
  const char* what() const noexcept override { return m_what.c_str(); }
  const MSG_BASE& get_message() const { return *m_message; }
  void report() const;

 private:
  std::shared_ptr<const MSG_BASE> m_message;
  std::string m_what;
};
