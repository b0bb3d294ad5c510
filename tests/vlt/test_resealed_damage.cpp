// Stored roots whose payload was damaged and whose checksum was sealed again: each reads to a
// sound object or gives a read error, and walking and destroying what was read is clean.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lodepersist/lodepersist.h"
#include "pyr_notes/pyr_notes.h"
#include "stored_roots.h"
#include "vyr_test_support.h"

namespace {

constexpr size_t kHeaderSize = 40;

// One read of a damaged image; internal errors and other exceptions are failures.
void read_one(STORED_ROOT kind, const std::vector<unsigned char>& image, const std::string& what) {
  try {
    stored_read_walk(kind, image.data(), image.size(), true);
  } catch (const MSG_INTERNAL_ERROR_THROWN& e) {
    ADD_FAILURE() << what << ": internal error \"" << e.condition() << "\"";
  } catch (const std::exception& e) {
    ADD_FAILURE() << what << ": " << e.what();
  }
}

struct FAULT_CASE {
  STORED_FAULT fault;
  const char* error;  // the read error's text
};

}  // namespace

TEST(ResealedDamage, SoundSeedsReadBack) {
  for (STORED_ROOT kind : stored_roots()) {
    SCOPED_TRACE(stored_root_name(kind));
    VYR_THROWING_HANDLER_SCOPE handler;
    std::vector<unsigned char> image = stored_seed(kind);
    std::string error;
    EXPECT_TRUE(stored_read_walk(kind, image.data(), image.size(), true, &error)) << error;
  }
}

TEST(ResealedDamage, CraftedFaultsAreReadErrors) {
  VYR_THROWING_HANDLER_SCOPE handler;
  for (const FAULT_CASE& c : {
           // The ring, null entries and back links of a section tree. An object in two owning
           // lists is the archive's own refusal.
           FAULT_CASE{STORED_FAULT::SELF_LINKED_RING, "section ring not closed"},
           FAULT_CASE{STORED_FAULT::CLOCK_TWICE, "object owned twice"},
           FAULT_CASE{STORED_FAULT::SHARED_OPTION, "object owned twice"},
           FAULT_CASE{STORED_FAULT::FOREIGN_OPTION, "option of another target"},
           // A null entry where the object is still met through a plain reference leaves it
           // without an owner; so does a parent that no section list holds.
           FAULT_CASE{STORED_FAULT::NULL_OPTION, "object that nothing owns"},
           FAULT_CASE{STORED_FAULT::NULL_SECTION, "object that nothing owns"},
           FAULT_CASE{STORED_FAULT::NULL_MEMBER, "null clique member"},
           FAULT_CASE{STORED_FAULT::UNOWNED_PARENT, "object that nothing owns"},
           // Record ids, string counts and points of assignment targets.
           FAULT_CASE{STORED_FAULT::DANGLING_RECORD, "assignment record missing"},
           FAULT_CASE{STORED_FAULT::SHARED_RECORD, "assignment record shared"},
           FAULT_CASE{STORED_FAULT::ZERO_STRING_COUNT, "string reference count not positive"},
           FAULT_CASE{STORED_FAULT::LOW_STRING_COUNT, "string with more references than its count"},
           FAULT_CASE{STORED_FAULT::FOREIGN_ATTACHMENT, "assignment of another attachment point"},
           FAULT_CASE{STORED_FAULT::UNKNOWN_RECORD_TYPE, "record of an unknown variable type"},
           // A location its writers would stop on.
           FAULT_CASE{STORED_FAULT::LOCATION_CORNER, "location fields do not fit its kind"},
           // Schemas of the record managers and children maps.
           FAULT_CASE{STORED_FAULT::GROUP_TYPE_NONE, "bad group type"},
           FAULT_CASE{STORED_FAULT::SCHEMA_ID_SWAPPED, "schema under another id"},
           FAULT_CASE{STORED_FAULT::NULL_CHILD, "children map holds the null name id"},
           // An object of the family root's class tree but not of the class the slot takes:
           // it never reaches the slot, and the read frees it.
           FAULT_CASE{STORED_FAULT::SCHEMA_FOR_NAME, "reference to an object of the wrong class"},
           // A name whose origin is itself never reaches an original name.
           FAULT_CASE{STORED_FAULT::SYN_FROM_ITSELF, "synthesized name derived from itself"},
       }) {
    SCOPED_TRACE(stored_fault_name(c.fault));
    STORED_ROOT kind = stored_fault_root(c.fault);
    std::vector<unsigned char> image = stored_seed(kind, c.fault);
    std::string error;
    try {
      EXPECT_FALSE(stored_read_walk(kind, image.data(), image.size(), true, &error));
      EXPECT_EQ(c.error, error);
    } catch (const MSG_INTERNAL_ERROR_THROWN& e) {
      ADD_FAILURE() << "internal error \"" << e.condition() << "\"";
    }
  }
}

// Every payload byte of every root kind, flipped with several masks and sealed again.
TEST(ResealedDamage, EveryPayloadByteFlippedAndResealed) {
  VYR_THROWING_HANDLER_SCOPE handler;
  for (STORED_ROOT kind : stored_roots()) {
    std::vector<unsigned char> seed = stored_seed(kind);
    for (size_t at = kHeaderSize; at < seed.size(); ++at) {
      for (unsigned char mask : {0x01, 0x08, 0x40, 0xFF}) {
        std::vector<unsigned char> image = seed;
        image[at] = static_cast<unsigned char>(image[at] ^ mask);
        vlt_seal_buffer(image);
        read_one(kind, image,
                 std::string(stored_root_name(kind)) + " byte " + std::to_string(at) + " mask " +
                     std::to_string(mask));
      }
    }
  }
}
