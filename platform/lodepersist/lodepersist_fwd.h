// Declarations of the persistence layer's types, for headers that name them without using
// them (records, segments, the magic argument).
#pragma once

class VLT_BASE_SEGMENT;
class VLT_ARCHIVE;
class VLT_THUNK_INFO;
class VLT_VIRTUAL_OBJECT;
class VLT_CHUNK_ALLOCATOR;
class VLT_DATABASE_EXCEPTION;
struct VLT_SEGMENT_STATE;
struct VLT_MAGIC;
struct VLT_MATCH_DATA;
struct VLT_READ_OPTIONS;

template <class X>
class VLT_CLASS_THUNK;
template <class X>
class VLT_ABSTRACT_CLASS_THUNK;
template <class B>
class VLT_SEGMENT_TEMPLATE;

typedef VLT_BASE_SEGMENT VLT_SEGMENT;
typedef VLT_THUNK_INFO VLT_STATIC_THUNK_INFO;
typedef VLT_THUNK_INFO VLT_VIRTUAL_THUNK_INFO;
