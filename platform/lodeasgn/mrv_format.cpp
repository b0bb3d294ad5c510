/*
 * Turns one line of settings text into views of its fields, and writes single texts back as tokens
 * that the same grammar reads. The parser runs the lexer to the end of the line, then puts a NUL
 * byte behind the texts, and only after that gives the fields a meaning by their position and key.
 * Decoding and ending the texts both write into the caller's line, so that storage must be
 * writable and must outlive the parsed result. Error messages show texts through the token writer
 * too, so control characters appear as escapes.
 */
#include "mrv_format.h"

#include <cstring>

#include "pyr_basics/pyr_basics.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The cast matters where char is signed: a byte from 0x80 up would turn negative and fail the
// first test. As unsigned, such bytes may stand bare. A backslash is bare too, so escapes have a
// meaning only inside quotes.
bool is_bare_char(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u > 0x20 && u != 0x7f && c != '"' && c != '=' && c != '#';
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string shown(std::string_view text) {
  std::string s;
  mrv_append_token(&s, text);
  return s;
}

typedef MRV_LINE_PARSER::FIELD FIELD;

// Splits a line into fields. Quoted texts are decoded in place: the decoded text is never
// longer than the quoted one, so it ends at or before the closing quote.
class LEXER {
 public:
  LEXER(char* line, size_t size) : m_line(line), m_size(size) {}

  // False at the end of the line (no field) or on an error (reason set).
  bool next(FIELD* f, std::string* reason) {
    *f = FIELD{false, false, false, std::string_view(), std::string_view()};
    while (m_pos < m_size && is_blank(m_line[m_pos])) ++m_pos;
    if (m_pos >= m_size) return false;
    if (m_line[m_pos] == '"') {
      if (!quoted(&f->value, reason)) return false;
      f->quoted = true;
      return end_of_field(reason);
    }
    // Blanks decide the meaning of '='. In "a = b" the lexer gives three fields, a, the equals
    // sign and b, while "a=b" is one field with key a and value b.
    std::string_view bare = run();
    if (m_pos < m_size && m_line[m_pos] == '=') {
      ++m_pos;
      if (bare.empty()) {
        f->is_equals = true;
        return end_of_field(reason);
      }
      f->has_key = true;
      f->key = bare;
      if (m_pos < m_size && m_line[m_pos] == '"') {
        if (!quoted(&f->value, reason)) return false;
        f->quoted = true;
      } else {
        f->value = run();
        // Only a bare value can be missing: key="" took the branch above and is a present but
        // empty text. For "a==b" the run is empty as well, but the next character is '=', so
        // end_of_field reports that instead.
        if (f->value.empty() && (m_pos >= m_size || is_blank(m_line[m_pos]))) {
          *reason = "field " + shown(bare) + " has no value";
          return false;
        }
      }
      return end_of_field(reason);
    }
    f->value = bare;
    return end_of_field(reason);
  }

 private:
  std::string_view run() {
    size_t start = m_pos;
    while (m_pos < m_size && is_bare_char(m_line[m_pos])) ++m_pos;
    return std::string_view(m_line + start, m_pos - start);
  }

  bool end_of_field(std::string* reason) {
    if (m_pos >= m_size || is_blank(m_line[m_pos])) return true;
    char c = m_line[m_pos];
    if (c == '"')
      *reason = "stray quote inside a field";
    else if (c == '#')
      *reason = "'#' inside an assignment must be quoted";
    else if (c == '=')
      *reason = "stray '=' inside a field";
    else
      *reason = "control character in the line; write it quoted as \\xHH";
    return false;
  }

  // Reads at m_pos and writes at w, which never overtakes it because an escape takes at least two
  // bytes and yields one. The view is set only when the closing quote is found; m_pos then stands
  // just behind that quote.
  bool quoted(std::string_view* out, std::string* reason) {
    ++m_pos;  // opening quote
    char* start = m_line + m_pos;
    char* w = start;
    while (m_pos < m_size) {
      char c = m_line[m_pos++];
      if (c == '"') {
        *out = std::string_view(start, size_t(w - start));
        return true;
      }
      if (c == '\\') {
        if (m_pos >= m_size) break;
        char e = m_line[m_pos++];
        switch (e) {
          case '\\': *w++ = '\\'; break;
          case '"': *w++ = '"'; break;
          case 'n': *w++ = '\n'; break;
          case 'r': *w++ = '\r'; break;
          case 't': *w++ = '\t'; break;
          case 'x': {
            // Both digits are checked against the line's end before they are read, so a line
            // ending in \x4 is refused. For \x41 the digits are 4 and 1, giving 4 * 16 + 1 = 65,
            // the letter A.
            int hi = m_pos < m_size ? hex_digit(m_line[m_pos]) : -1;
            int lo = m_pos + 1 < m_size ? hex_digit(m_line[m_pos + 1]) : -1;
            if (hi < 0 || lo < 0) {
              *reason = "\\x must be followed by two hexadecimal digits";
              return false;
            }
            // Callers use the texts as NUL-terminated strings, so a zero byte inside one would cut
            // it short.
            if (hi == 0 && lo == 0) {
              *reason = "\\x00 is not allowed in a text";
              return false;
            }
            *w++ = static_cast<char>(hi * 16 + lo);
            m_pos += 2;
            break;
          }
          default: *reason = std::string("unknown escape \\") + e; return false;
        }
        continue;
      }
      unsigned char u = static_cast<unsigned char>(c);
      if ((u < 0x20 && c != '\t') || u == 0x7f) {
        *reason = "control character in quoted text; write it as \\xHH";
        return false;
      }
      *w++ = c;
    }
    *reason = "unterminated quoted text";
    return false;
  }

  char* m_line;
  size_t m_size;
  size_t m_pos = 0;
};

// The seen flag, not an empty slot, tells whether a field was given: to="" followed by to=x is a
// repeat although the first text was empty.
bool set_once(std::string_view* slot, bool* seen, const FIELD& f, std::string* reason) {
  if (*seen) {
    *reason = "field " + shown(f.key) + " given twice";
    return false;
  }
  *seen = true;
  *slot = f.value;
  return true;
}

bool add_argument(MRV_PARSED_LINE* out, std::string_view name, bool has_text, std::string_view text,
                  std::string* reason) {
  // The lookup reads up to a NUL byte, not to the view's length. That works because the name is
  // the tail of a key or value that parse has already terminated.
  MRV_ARGUMENT_TYPE_ENUM arg = mrv_string_to_argument(name.data());
  if (arg == MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT) {
    *reason = "unknown argument " + shown(name);
    return false;
  }
  for (const auto& known : out->arguments)
    if (known.type == arg) {
      *reason = "argument " + shown(name) + " given twice";
      return false;
    }
  out->arguments.push_back({arg, has_text, text});
  return true;
}

// Ends a text of the line with a NUL byte. The byte after a field is a delimiter the lexer
// has passed (or the closing quote, or line[size]), so no text loses a byte.
void terminate(std::string_view text) {
  // A field that is a lone '=' has views without data, and so has the key of a plain value; these
  // are skipped.
  if (text.data() != nullptr) const_cast<char*>(text.data())[text.size()] = 0;
}

}  // namespace

MRV_HEADER_KIND mrv_parse_header(std::string_view line, std::string* reason) {
  if (line == MRV_FORMAT_HEADER) return MRV_HEADER_OK;
  // Seven characters are the format word and its blank, so "vyrset 2" reports version 2, while
  // "vyrset" alone counts as a missing header. The current header was matched exactly before this
  // point.
  if (line.substr(0, 7) == "vyrset ") {
    *reason = "unsupported settings format version " + shown(line.substr(7)) +
              " (this library reads version 1)";
    return MRV_HEADER_OTHER_VERSION;
  }
  *reason = std::string("missing header line \"") + MRV_FORMAT_HEADER + "\"";
  return MRV_HEADER_MISSING;
}

// On failure the output may be partly filled, with is_assignment already true, so the return value
// must be tested first.
bool MRV_LINE_PARSER::parse(char* line, size_t size, MRV_PARSED_LINE* out, std::string* reason) {
  out->is_assignment = false;
  out->freeform = false;
  out->name = out->value = out->source = out->target = out->entity = out->section_id =
      out->parameter_kind = std::string_view();
  out->arguments.clear();
  reason->clear();
  size_t first = 0;
  while (first < size && is_blank(line[first])) ++first;
  if (first == size || line[first] == '#') return true;

  LEXER lex(line, size);
  FIELD f;
  std::vector<FIELD>& fields = m_fields;
  fields.clear();
  while (lex.next(&f, reason)) fields.push_back(f);
  // The lexer returns false both at the end and on an error; the reason, cleared at the top, is
  // what tells them apart.
  if (!reason->empty()) return false;
  // Every delimiter is passed: the texts can be ended in place.
  for (const FIELD& field : fields) {
    // Must wait until the whole line is split: ending a key overwrites its '=' and ending a bare
    // text its blank, both of which the lexer needs to see.
    terminate(field.key);
    terminate(field.value);
  }

  size_t i = 0;
  out->is_assignment = true;
  // A line written as "name=value" stops here, since the lexer gives it as one field with a key.
  // The blanks around the first '=' are part of the grammar.
  if (fields[0].has_key || fields[0].is_equals || fields[0].quoted) {
    *reason = "a line must start with a variable name";
    return false;
  }
  if (fields[0].value == "param") {
    out->freeform = true;
    ++i;
    if (i >= fields.size() || fields[i].has_key || fields[i].is_equals || fields[i].value.empty()) {
      *reason = "'param' must be followed by the parameter's name";
      return false;
    }
  }
  out->name = fields[i++].value;
  if (i >= fields.size() || !fields[i].is_equals) {
    *reason = "expected '=' after " + shown(out->name);
    return false;
  }
  ++i;
  if (i >= fields.size()) {
    *reason = "missing value after '='";
    return false;
  }
  if (fields[i].has_key || fields[i].is_equals) {
    *reason = "a value holding '=' must be quoted";
    return false;
  }
  // A quoted empty value gets through here; the parser checks form only, and whether the value
  // suits the variable is left to the caller.
  out->value = fields[i++].value;

  bool seen[5] = {false, false, false, false, false};
  for (; i < fields.size(); ++i) {
    const FIELD& a = fields[i];
    if (a.is_equals) {
      *reason = "stray '='";
      return false;
    }
    if (!a.has_key) {
      // A bare arg.NAME is an argument without text, arg.NAME=text one with text. Quoted, the same
      // word is just a stray text.
      if (!a.quoted && a.value.compare(0, 4, "arg.") == 0) {
        if (!add_argument(out, a.value.substr(4), false, std::string_view(), reason)) return false;
        continue;
      }
      *reason = "stray field " + shown(a.value);
      return false;
    }
    bool ok;
    if (a.key == "from") {
      ok = set_once(&out->source, &seen[0], a, reason);
    } else if (a.key == "to") {
      ok = set_once(&out->target, &seen[1], a, reason);
    } else if (a.key == "entity") {
      ok = set_once(&out->entity, &seen[2], a, reason);
    } else if (a.key == "section") {
      ok = set_once(&out->section_id, &seen[3], a, reason);
    } else if (a.key == "as" && out->freeform) {
      ok = set_once(&out->parameter_kind, &seen[4], a, reason);
    } else if (a.key.compare(0, 4, "arg.") == 0) {
      ok = add_argument(out, a.key.substr(4), true, a.value, reason);
    } else {
      *reason = "unknown field " + shown(a.key);
      ok = false;
    }
    if (!ok) return false;
  }
  return true;
}

// Keeps the round trip: what is written here is read back by the lexer as the same text, as long
// as it holds no zero byte. An empty text becomes "", because nothing at all would not be a field.
void mrv_append_token(std::string* out, std::string_view text) {
  bool bare = !text.empty();
  for (char c : text)
    if (!is_bare_char(c)) {
      bare = false;
      break;
    }
  // Words the line grammar gives a meaning stay quoted.
  if (bare && (text == "param" || text.compare(0, 4, "arg.") == 0)) bare = false;
  if (bare) {
    out->append(text.data(), text.size());
    return;
  }
  static const char k_hex[] = "0123456789abcdef";
  out->push_back('"');
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out->append("\\\\"); break;
      case '"': out->append("\\\""); break;
      case '\n': out->append("\\n"); break;
      case '\r': out->append("\\r"); break;
      case '\t': out->append("\\t"); break;
      default:
        if (u < 0x20 || u == 0x7f) {
          out->append("\\x");
          // The high and low four bits select the two digits: byte 0x1b gives 1 and then b,
          // written \x1b.
          out->push_back(k_hex[u >> 4]);
          out->push_back(k_hex[u & 15]);
        } else {
          out->push_back(c);
        }
    }
  }
  out->push_back('"');
}
