/*
 * Expands numbered message formats and delivers the finished messages to a replaceable sink. A
 * MSG_BASE keeps its format and arguments, and get_text renders them anew on each call. MSG_POST
 * copies the message and its sub-messages into a plain record, adds locations, and hands the
 * record to the current sink, which prints to stderr by default. Registered ids, suppressed ids
 * and the sink are shared by the whole process, each under its own mutex. ERR_MSG_EXCEPTION
 * carries a message through a throw so that a handler can post it.
 */
#include "pyr_msgs.h"

#include "pyr_heap/pyr_heap.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>

namespace {

// One placeholder "%N!t!" found in a format string.
struct PLACEHOLDER {
  size_t begin = 0;
  size_t end = 0;  // one past the closing '!'
  int number = 0;
  char conversion = 0;
};

bool known_conversion(char c) {
  return c == 's' || c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X' || c == 'c';
}

// Reads a placeholder at text[pos] == '%'; false when the text there is not one.
bool parse_placeholder(const std::string& text, size_t pos, PLACEHOLDER* out) {
  size_t i = pos + 1;
  int number = 0;
  size_t digits = 0;
  // At most four digits are read, so number stays at or below 9999, which bounds the table that
  // fill_args_v sizes from it.
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
    number = number * 10 + (text[i] - '0');
    ++i;
    ++digits;
  }
  // Arguments are counted from 1; number 0 would give index -1 in the callers.
  if (digits == 0 || number == 0) return false;
  if (i + 2 >= text.size() || text[i] != '!' || !known_conversion(text[i + 1]) ||
      text[i + 2] != '!')
    return false;
  // For "%1!s!" at position 0, i is 2 here and end becomes 5.
  out->begin = pos;
  out->end = i + 3;
  out->number = number;
  out->conversion = text[i + 1];
  return true;
}

std::string text_part(const std::string& format) {
  // A format is the text, a slash and the message name. The cut is at the last slash, so "a/b/N"
  // has the text "a/b"; text that contains a slash therefore needs a name after it.
  size_t slash = format.rfind('/');
  return slash == std::string::npos ? format : format.substr(0, slash);
}

std::string render_arg(const MSG_ARG& arg, char conversion) {
  // Text is returned whatever the conversion says, because a number used twice may carry a
  // different conversion the second time.
  if (arg.is_text) return arg.text;
  char buf[32];
  switch (conversion) {
    case 'c': return std::string(1, static_cast<char>(arg.number));
    case 'u':
      std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(arg.number));
      break;
    case 'x':
      std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(arg.number));
      break;
    case 'X':
      std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(arg.number));
      break;
    default: std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(arg.number));
  }
  return buf;
}

std::mutex& registry_mutex() {
  static std::mutex m;
  return m;
}
// Pairs of id and post type in order of registration. Like its mutex it is made on first use, so
// registrars built during static initialization can use it.
std::vector<std::pair<int, int>>& registry() {
  static std::vector<std::pair<int, int>> r;
  return r;
}

std::mutex& index_mutex() {
  static std::mutex m;
  return m;
}
std::set<int>& suppressed_ids() {
  static std::set<int> s;
  return s;
}

void print_posted(const MSG_POSTED& posted, int depth) {
  // "%*s" with an empty string prints 4 * depth blanks: none for the message itself, 4 for its
  // sub-messages, 8 for theirs.
  std::fprintf(stderr, "%*s%s (%d): %s\n", 4 * depth, "",
               posted.post_type == MSG_POST_TYPE_ERROR ? "Error" : "Warning", posted.id,
               posted.text.c_str());
  for (const std::string& loc : posted.locations)
    std::fprintf(stderr, "%*s    at %s\n", 4 * depth, "", loc.c_str());
  for (const MSG_POSTED& sub : posted.sub_messages) print_posted(sub, depth + 1);
}

void default_post_sink(void*, const MSG_POSTED& posted) { print_posted(posted, 0); }

void fill_posted(const MSG_BASE& message, MSG_POSTED& record) {
  record.id = message.get_id();
  record.post_type = message.get_post_type();
  record.severity_level = message.get_severity_level();
  record.text = message.get_text();
  record.name = message.get_name();
  for (const auto& sub : message.get_sub_messages()) {
    // A null sub-message is left out together with everything below it.
    if (sub->is_null()) continue;
    record.sub_messages.emplace_back();
    // The record is filled in place after being appended. The reference from back() stays valid,
    // since the recursion appends only to the new record's own list.
    fill_posted(*sub, record.sub_messages.back());
  }
}

std::mutex& sink_mutex() {
  static std::mutex m;
  return m;
}
// Null stands for the default sink, so setting null brings the stderr output back. Both variables
// are used under sink_mutex.
MSG_POST_SINK g_post_sink = nullptr;
void* g_post_context = nullptr;

}  // namespace

void MSG_BASE::fill_args(const char* format, ...) {
  va_list args;
  va_start(args, format);
  fill_args_v(format, args);
  va_end(args);
}

void MSG_BASE::fill_args_v(const char* format, va_list args) {
  m_format = format ? format : "";
  m_args.clear();
  // The conversion of each argument number, from the text part's placeholders.
  std::string text = text_part(m_format);
  // Entry number - 1 holds the conversion of that argument, 0 where no placeholder names it.
  // Collecting them first lets the text use any order: "%2!s! has %1!d!" still reads the int first
  // and the string second.
  std::vector<char> conversions;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    // "%%" is skipped as a pair so that "%%1!d!" does not count as a placeholder. get_text applies
    // the same rule, and the two must stay in step.
    if (i + 1 < text.size() && text[i + 1] == '%') {
      ++i;
      continue;
    }
    PLACEHOLDER ph;
    if (!parse_placeholder(text, i, &ph)) continue;
    if (conversions.size() < static_cast<size_t>(ph.number))
      conversions.resize(static_cast<size_t>(ph.number), 0);
    char& slot = conversions[static_cast<size_t>(ph.number - 1)];
    // The first use of a number decides the type that is read; later uses affect only how it is
    // printed.
    if (slot == 0) slot = ph.conversion;
    // Stops on the closing '!', since the loop's own ++i moves past it.
    i = ph.end - 1;
  }
  for (char c : conversions) {
    // A gap ends the reading: va_arg needs the right type to step over an argument, and nothing
    // names it here. "%1!d! %3!s!" reads only the first argument.
    if (c == 0) break;
    MSG_ARG arg;
    if (c == 's') {
      const char* s = va_arg(args, const char*);
      arg.is_text = true;
      // A null string becomes empty text, so callers may pass null for s.
      arg.text = s ? s : "";
    } else if (c == 'u' || c == 'x' || c == 'X') {
      // The caller has to pass exactly an unsigned int here, and an int for the remaining
      // conversions; a wider type would be undefined behaviour.
      arg.number = va_arg(args, unsigned int);
    } else {
      // Covers c as well, because a char passed through "..." is promoted to int.
      arg.number = va_arg(args, int);
    }
    m_args.push_back(arg);
  }
}

void MSG_BASE::add_sub_message(MSG_BASE* sub) {
  // Null is dropped here because fill_posted dereferences each entry of the list.
  if (sub) m_sub_messages.emplace_back(sub);
}

std::string MSG_BASE::get_name() const {
  size_t slash = m_format.rfind('/');
  return slash == std::string::npos ? std::string() : m_format.substr(slash + 1);
}

std::string MSG_BASE::get_text() const {
  std::string text = text_part(m_format);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    PLACEHOLDER ph;
    if (parse_placeholder(text, i, &ph) && static_cast<size_t>(ph.number) <= m_args.size()) {
      out += render_arg(m_args[static_cast<size_t>(ph.number - 1)], ph.conversion);
      i = ph.end - 1;
    } else {
      // Only the '%' is written, and the following characters are then copied one by one, so a
      // placeholder without an argument shows up unchanged, as in "%3!s!".
      out += '%';
    }
  }
  return out;
}

MSG_INDEX& MSG_INDEX::get_default_index() {
  static MSG_INDEX index;
  return index;
}

// The suppressed ids are held outside the object, so every MSG_INDEX sees the same set.
bool MSG_INDEX::is_suppressed(int id) const {
  std::lock_guard<std::mutex> lock(index_mutex());
  return suppressed_ids().count(id) != 0;
}

void MSG_INDEX::suppress(int id) {
  std::lock_guard<std::mutex> lock(index_mutex());
  suppressed_ids().insert(id);
}

void MSG_INDEX::unsuppress(int id) {
  std::lock_guard<std::mutex> lock(index_mutex());
  suppressed_ids().erase(id);
}

void MSG_INDEX::clear_suppressions() {
  std::lock_guard<std::mutex> lock(index_mutex());
  suppressed_ids().clear();
}

MSG_ID_REGISTRAR::MSG_ID_REGISTRAR(const int* ids, const int* post_types, int count) {
  // Both arrays must have count elements. The pairs are also kept in the object so that the
  // destructor knows what to take out.
  for (int i = 0; i < count; ++i) m_entries.emplace_back(ids[i], post_types[i]);
  std::lock_guard<std::mutex> lock(registry_mutex());
  registry().insert(registry().end(), m_entries.begin(), m_entries.end());
}

MSG_ID_REGISTRAR::~MSG_ID_REGISTRAR() {
  std::lock_guard<std::mutex> lock(registry_mutex());
  std::vector<std::pair<int, int>>& r = registry();
  for (const std::pair<int, int>& e : m_entries) {
    // One equal pair is removed for each own entry, so the same pair added by another registrar
    // stays registered.
    auto it = std::find(r.begin(), r.end(), e);
    if (it != r.end()) r.erase(it);
  }
}

std::vector<std::pair<int, int>> msg_get_registered_ids() {
  std::lock_guard<std::mutex> lock(registry_mutex());
  // Returns a copy made while the lock is held, so the caller can walk it freely while others
  // register.
  return registry();
}

int msg_get_post_type(int id) {
  std::lock_guard<std::mutex> lock(registry_mutex());
  // The first registration of an id wins; -1 means that it is not registered.
  for (const std::pair<int, int>& e : registry())
    if (e.first == id) return e.second;
  return -1;
}

// Must stay paired with the operator delete below: mem_free expects the header that mem_alloc puts
// in front of the block.
void* MSG_LOCATION_SCHEMA::operator new(size_t size) {
  return mem_alloc(size, MEM_UNCATEGORIZED, "MSG_LOCATION_SCHEMA");
}
void MSG_LOCATION_SCHEMA::operator delete(void* p) noexcept { mem_free(p); }

// Takes only the line from the given location, and 0 when that is null; add_location prints no
// line number for 0.
MSG_OKT_LOCATION_SCHEMA::MSG_OKT_LOCATION_SCHEMA(const std::string& full_path,
                                                 const MSG_LOCATION_SCHEMA* location)
    : MSG_LOCATION_SCHEMA(TYPE_REPORT, full_path, location ? location->get_line() : 0, full_path) {}

bool MSG_LOCATION_SCHEMA::operator==(const MSG_LOCATION_SCHEMA& other) const {
  return get_location_type() == other.get_location_type() && m_file == other.m_file &&
         m_line == other.m_line && m_unmodified_source == other.m_unmodified_source;
}

MSG_POST::MSG_POST(const MSG_BASE& message) : m_null(message.is_null()) {
  // A null message leaves the record empty, and post() then does nothing. Otherwise the content is
  // copied now, so later changes to the message do not reach the record.
  if (m_null) return;
  fill_posted(message, m_record);
}

void MSG_POST::add_location(const char* text, const MSG_LOCATION_SCHEMA* location,
                            const char* extra1, const char* extra2) {
  std::string where = text ? text : "";
  if (where.empty() && location != nullptr) {
    where = location->get_file();
    if (location->get_line() > 0) where += ":" + std::to_string(location->get_line());
  }
  for (const char* extra : {extra1, extra2})
    if (extra != nullptr && *extra != 0) where += std::string(" ") + extra;
  m_record.locations.push_back(where);
}

void MSG_POST::post() {
  if (m_null) return;
  MSG_POST_SINK sink;
  void* context;
  {
    // Sink and context are copied together under the lock, but the call is made after its release,
    // so a sink may itself post or replace the sink without deadlock.
    std::lock_guard<std::mutex> lock(sink_mutex());
    sink = g_post_sink ? g_post_sink : &default_post_sink;
    context = g_post_context;
  }
  sink(context, m_record);
}

void msg_post(const MSG_BASE& message) { MSG_POST(message).post(); }

MSG_POST_SINK msg_set_post_sink(MSG_POST_SINK sink, void* context, void** previous_context) {
  std::lock_guard<std::mutex> lock(sink_mutex());
  MSG_POST_SINK previous = g_post_sink;
  // Handing back the old context along with the old sink lets the caller restore the pair later,
  // as MSG_POST_CAPTURE does.
  if (previous_context) *previous_context = g_post_context;
  g_post_sink = sink;
  g_post_context = context;
  return previous;
}

MSG_POST_CAPTURE::MSG_POST_CAPTURE() {
  // Captures must end in reverse order of creation. Ending an outer one first would let the inner
  // one restore a sink whose context no longer exists.
  m_previous_sink = msg_set_post_sink(&MSG_POST_CAPTURE::sink, this, &m_previous_context);
}

MSG_POST_CAPTURE::~MSG_POST_CAPTURE() { msg_set_post_sink(m_previous_sink, m_previous_context); }

void MSG_POST_CAPTURE::sink(void* context, const MSG_POSTED& posted) {
  // context is the this pointer that the constructor registered with the sink.
  static_cast<MSG_POST_CAPTURE*>(context)->m_posted.push_back(posted);
}

// The exception takes ownership of message, which must come from new and not be deleted by the
// caller. A null is replaced by a default MSG_E, so report() has an object to post.
ERR_MSG_EXCEPTION::ERR_MSG_EXCEPTION(MSG_BASE* message) : m_message(message) {
  if (!m_message) m_message = std::make_shared<MSG_E>();
  m_what = m_message->get_text();
}

void ERR_MSG_EXCEPTION::report() const { msg_post(*m_message); }
