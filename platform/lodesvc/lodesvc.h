// Database services: the kinds of primitive cell of a compiled netlist and their texts.
#pragma once

// X(enumerator, text) for each kind, in value order. The two undefined kinds (87 and 88)
// stand for cells whose kind is not known; their text is empty.
#define DB_PRIMITIVE_TYPE_LIST(X)          \
  X(DB_PRIMITIVE_AND, "and") /* 0 */       \
  X(DB_PRIMITIVE_NAND, "nand")             \
  X(DB_PRIMITIVE_OR, "or")                 \
  X(DB_PRIMITIVE_NOR, "nor")               \
  X(DB_PRIMITIVE_XOR, "xor")               \
  X(DB_PRIMITIVE_XNOR, "xnor")             \
  X(DB_PRIMITIVE_NOT, "not")               \
  X(DB_PRIMITIVE_INV, "inv")               \
  X(DB_PRIMITIVE_JKFF, "jkff")             \
  X(DB_PRIMITIVE_JKFFE, "jkffe")           \
  X(DB_PRIMITIVE_DFF, "dff") /* 10 */      \
  X(DB_PRIMITIVE_DFFE, "dffe")             \
  X(DB_PRIMITIVE_DFFEA, "dffea")           \
  X(DB_PRIMITIVE_SRFF, "srff")             \
  X(DB_PRIMITIVE_SRFFE, "srffe")           \
  X(DB_PRIMITIVE_TFF, "tff")               \
  X(DB_PRIMITIVE_TFFE, "tffe")             \
  X(DB_PRIMITIVE_LATCH, "latch")           \
  X(DB_PRIMITIVE_GND, "gnd")               \
  X(DB_PRIMITIVE_OPNDRN, "opndrn")         \
  X(DB_PRIMITIVE_VCC, "vcc") /* 20 */      \
  X(DB_PRIMITIVE_TRI, "tri")               \
  X(DB_PRIMITIVE_AND2, "and2")             \
  X(DB_PRIMITIVE_AND3, "and3")             \
  X(DB_PRIMITIVE_AND4, "and4")             \
  X(DB_PRIMITIVE_AND5, "and5")             \
  X(DB_PRIMITIVE_AND6, "and6")             \
  X(DB_PRIMITIVE_AND7, "and7")             \
  X(DB_PRIMITIVE_AND8, "and8")             \
  X(DB_PRIMITIVE_AND9, "and9")             \
  X(DB_PRIMITIVE_AND10, "and10") /* 30 */  \
  X(DB_PRIMITIVE_AND11, "and11")           \
  X(DB_PRIMITIVE_AND12, "and12")           \
  X(DB_PRIMITIVE_BNAND2, "bnand2")         \
  X(DB_PRIMITIVE_BNAND3, "bnand3")         \
  X(DB_PRIMITIVE_BNAND4, "bnand4")         \
  X(DB_PRIMITIVE_BNAND6, "bnand6")         \
  X(DB_PRIMITIVE_BNAND8, "bnand8")         \
  X(DB_PRIMITIVE_BNAND12, "bnand12")       \
  X(DB_PRIMITIVE_NAND2, "nand2")           \
  X(DB_PRIMITIVE_NAND3, "nand3") /* 40 */  \
  X(DB_PRIMITIVE_NAND4, "nand4")           \
  X(DB_PRIMITIVE_NAND5, "nand5")           \
  X(DB_PRIMITIVE_NAND6, "nand6")           \
  X(DB_PRIMITIVE_NAND7, "nand7")           \
  X(DB_PRIMITIVE_NAND8, "nand8")           \
  X(DB_PRIMITIVE_NAND9, "nand9")           \
  X(DB_PRIMITIVE_NAND10, "nand10")         \
  X(DB_PRIMITIVE_NAND11, "nand11")         \
  X(DB_PRIMITIVE_NAND12, "nand12")         \
  X(DB_PRIMITIVE_OR2, "or2") /* 50 */      \
  X(DB_PRIMITIVE_OR3, "or3")               \
  X(DB_PRIMITIVE_OR4, "or4")               \
  X(DB_PRIMITIVE_OR5, "or5")               \
  X(DB_PRIMITIVE_OR6, "or6")               \
  X(DB_PRIMITIVE_OR7, "or7")               \
  X(DB_PRIMITIVE_OR8, "or8")               \
  X(DB_PRIMITIVE_OR9, "or9")               \
  X(DB_PRIMITIVE_OR10, "or10")             \
  X(DB_PRIMITIVE_OR11, "or11")             \
  X(DB_PRIMITIVE_OR12, "or12") /* 60 */    \
  X(DB_PRIMITIVE_BNOR2, "bnor2")           \
  X(DB_PRIMITIVE_BNOR3, "bnor3")           \
  X(DB_PRIMITIVE_BNOR4, "bnor4")           \
  X(DB_PRIMITIVE_BNOR6, "bnor6")           \
  X(DB_PRIMITIVE_BNOR8, "bnor8")           \
  X(DB_PRIMITIVE_BNOR12, "bnor12")         \
  X(DB_PRIMITIVE_NOR2, "nor2")             \
  X(DB_PRIMITIVE_NOR3, "nor3")             \
  X(DB_PRIMITIVE_NOR4, "nor4")             \
  X(DB_PRIMITIVE_NOR5, "nor5") /* 70 */    \
  X(DB_PRIMITIVE_NOR6, "nor6")             \
  X(DB_PRIMITIVE_NOR7, "nor7")             \
  X(DB_PRIMITIVE_NOR8, "nor8")             \
  X(DB_PRIMITIVE_NOR9, "nor9")             \
  X(DB_PRIMITIVE_NOR10, "nor10")           \
  X(DB_PRIMITIVE_NOR11, "nor11")           \
  X(DB_PRIMITIVE_NOR12, "nor12")           \
  X(DB_PRIMITIVE_CARRY, "carry")           \
  X(DB_PRIMITIVE_CASCADE, "cascade")       \
  X(DB_PRIMITIVE_EXP, "exp") /* 80 */      \
  X(DB_PRIMITIVE_GLOBAL, "global")         \
  X(DB_PRIMITIVE_ROW_GLOBAL, "row_global") \
  X(DB_PRIMITIVE_LCELL, "lcell")           \
  X(DB_PRIMITIVE_SOFT, "soft")             \
  X(DB_PRIMITIVE_CARRY_SUM, "carry_sum")   \
  X(DB_PRIMITIVE_MACHINE, "machine")       \
  X(DB_PRIMITIVE_UNDEFINED, "") /* 87 */   \
  X(DB_PRIMITIVE_UNRESOLVED, "")

// Built from the list above, so a kind's value is its position counting from 0: DB_PRIMITIVE_AND
// is 0, DB_PRIMITIVE_DFF is 10 and DB_PRIMITIVE_MACHINE is 86. lodesvc.cpp expands the same list
// into DB_PRIMITIVE_TYPE_STRING, which keeps values and texts in step. Adding or removing an entry
// moves every later kind by one, so a value held elsewhere as a plain number would then mean a
// different kind. The values have no gaps, so a loop from 0 to below DB_PRIMITIVE_TYPE_COUNT meets
// each kind once.
enum DB_PRIMITIVE_TYPE {
// Keeps the name and drops the text; the trailing comma parts one enumerator from the next and the
// last one from the count. The macro is undefined right after its use, so including files do not
// see it.
#define DB_PRIMITIVE_TYPE_ENUMERATOR(enumerator, text) enumerator,
  // With no explicit values the first entry gets 0 and each later one is one higher, so
  // DB_PRIMITIVE_TYPE_COUNT, placed after the list, becomes 89, one past DB_PRIMITIVE_UNRESOLVED.
  // It sizes the text table and is not a kind: using it as an index would read past the table's
  // end.
  DB_PRIMITIVE_TYPE_LIST(DB_PRIMITIVE_TYPE_ENUMERATOR)
#undef DB_PRIMITIVE_TYPE_ENUMERATOR
      DB_PRIMITIVE_TYPE_COUNT
};

// Stops the build when an entry is added or removed ahead of the two undefined kinds: one extra
// gate would make them 88 and 89. Swapping two earlier entries leaves both values alone and
// passes, so the order of the rest has to be kept by hand. A kind appended after
// DB_PRIMITIVE_UNRESOLVED passes too and just raises the count.
static_assert(DB_PRIMITIVE_UNDEFINED == 87 && DB_PRIMITIVE_UNRESOLVED == 88,
              "the undefined kinds keep their values");

// The text of each kind, indexed by DB_PRIMITIVE_TYPE.
extern const char* const DB_PRIMITIVE_TYPE_STRING[DB_PRIMITIVE_TYPE_COUNT];
