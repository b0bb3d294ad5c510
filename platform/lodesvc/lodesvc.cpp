// Database services: the texts of the primitive kinds.
#include "lodesvc.h"

const char* const DB_PRIMITIVE_TYPE_STRING[DB_PRIMITIVE_TYPE_COUNT] = {
#define DB_PRIMITIVE_TYPE_TEXT(enumerator, text) text,
    DB_PRIMITIVE_TYPE_LIST(DB_PRIMITIVE_TYPE_TEXT)
#undef DB_PRIMITIVE_TYPE_TEXT
};
