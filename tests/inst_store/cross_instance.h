// A compile instance built the same way in every build, and a text of what it holds, for
// reading stage databases that a build of the other word size wrote.
#pragma once

#include <cstdint>
#include <string>

class VYR_CMP_ACTION_PT_INSTANCE;

// Names, synonyms, a library, digests, a section with an option on a name, a clock, a chip
// with its device and a location option on a name, source files and entities (one unkeyed).
// The caller owns it; no name manager is open afterwards. The ids of names a and b go to
// `a_id` and `b_id` when given.
VYR_CMP_ACTION_PT_INSTANCE* cross_build_instance(uint32_t* a_id = nullptr,
                                                 uint32_t* b_id = nullptr);
// Every field the build sets, one per line, without addresses (opens and closes a name
// manager on the instance).
std::string cross_describe(VYR_CMP_ACTION_PT_INSTANCE* inst);
