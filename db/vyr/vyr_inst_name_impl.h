// Helpers the instance-name sources share (not exported).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

class VYR_GROUP_INSTANCE_SCHEMA;
class VYR_INSTANCE_NAME;
class VYR_NAME_SERVICE;
class VYR_MAP_OF_INSTANCE_NAME;

// The text a debug line shows for a name: its identifier ("" for null).
std::string vyr_iname_short_text(const VYR_INSTANCE_NAME* name);
// The name of the id in the name's service; null for id 0 (the service is not asked then).
VYR_INSTANCE_NAME* vyr_iname_of_id(const VYR_INSTANCE_NAME* name, uint32_t id);
// Gives up one hold on a children map; the last holder clears and deletes it.
void vyr_iname_release_map(VYR_MAP_OF_INSTANCE_NAME* map);
// A member's text: "%s[%d]" of the group schema's own identifier and the index.
std::string vyr_iname_member_text(const VYR_GROUP_INSTANCE_SCHEMA* group, int index);
// The first '?' or '*' of the text, or npos.
inline size_t vyr_first_wildcard(std::string_view text) {
  return std::min(text.find('?'), text.find('*'));
}
