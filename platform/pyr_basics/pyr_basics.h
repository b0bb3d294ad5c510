// General utilities layer: strings and number conversions, independent of the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// String compare, copy and length. A null pointer counts as the empty text.
int gen_strcmp(const char* a, const char* b);
// Case-insensitive compare, folding ASCII letters only.
int gen_stricmp(const char* a, const char* b);
int gen_strnicmp(const char* a, const char* b, size_t n);
size_t gen_strlen(const char* s);
// Copies at most size-1 bytes and terminates; returns dst.
char* gen_strcpy(char* dst, size_t size, const char* src);
char gen_tolower(char c);
char gen_toupper(char c);

// Lexical text compare: runs of decimal digits compare by their numeric value ("d9" < "d10"),
// everything else byte by byte. Equal values with different leading zeros fall back to the
// byte order so the compare stays a total order.
int gen_lexcmp(const char* a, const char* b);

// Integer conversion of a decimal text with an optional sign and leading blanks. Parsing stops
// at the first non-digit; out-of-range values saturate at the type's bounds.
int gen_atoi(const char* s);
int64_t gen_atol(const char* s);
// Checked conversion of the whole text (no trailing characters allowed). False on overflow,
// empty text or junk; the value is then left unchanged.
bool gen_parse_int64(const char* s, int64_t* value);
bool gen_parse_int32(const char* s, int32_t* value);
// Writes value in base 2..36 into buf (lower-case letters) and returns buf.
char* gen_itoa(int64_t value, char* buf, size_t size, int base);
std::string gen_itoa(int64_t value, int base = 10);
// Locale-independent conversion of a real number (leading blanks, then the longest prefix
// that is a number; 0 when there is none).
double gen_local_atof(const char* s);
