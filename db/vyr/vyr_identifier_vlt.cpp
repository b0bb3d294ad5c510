// Stored form of the identifier.
#include "vyr_identifier_sys.h"
#include "vyr_vlt_scope.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

void VYR_IDENTIFIER::operator<<(VYR_VLT_SEGMENT& s) {
  // The scope object lives until the function returns, so the field label and the string transfer
  // both happen inside it.
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_identifier", 197);
  s.xfr_c_string(&m_identifier);
}

// Returns the same static thunk that the transfer above hands to its object scope.
const VLT_STATIC_THUNK_INFO* VYR_IDENTIFIER::operator<<(VLT_MAGIC) const { return &s_thunk; }
const VLT_STATIC_THUNK_INFO* VYR_IDENTIFIER::vlt_thunk_info() const { return &s_thunk; }

bool VYR_IDENTIFIER::is_auto_match_vlt_xfr(const VYR_IDENTIFIER*, VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_IDENTIFIER");
}
