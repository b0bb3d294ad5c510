// Source files and their file information through real archive files.
#include <gtest/gtest.h>

#include "stored_support.h"
#include "vyr_source_file_sys.h"
#include "vyr_test_support.h"

namespace {

// Writes source files and a file information record to archive files in a temporary directory,
// reads them back as new objects and compares the two sides. The comparison goes through the
// public getters, and each object read back is deleted by the test.
typedef VYR_SOURCE_FILE SF;

void expect_same(const SF& a, const SF& b) {
  EXPECT_EQ(a.get_unmodified_filename(), b.get_unmodified_filename());
  EXPECT_EQ(a.get_analyze_date(), b.get_analyze_date());
  EXPECT_EQ(a.get_analyze_order(), b.get_analyze_order());
  EXPECT_EQ(a.get_flag().get_flags(), b.get_flag().get_flags());
  EXPECT_EQ(a.get_fio_type(), b.get_fio_type());
  EXPECT_EQ(a.get_fio_user_type(), b.get_fio_user_type());
  EXPECT_EQ(a.get_lib_type(), b.get_lib_type());
  std::string da, db;
  a.get_md5_digest(&da);
  b.get_md5_digest(&db);
  EXPECT_EQ(da, db);
  EXPECT_EQ(a.get_trellin_core_id(), b.get_trellin_core_id());
  EXPECT_EQ(a.get_trellin_source_core_ids(), b.get_trellin_source_core_ids());
  // Only the presence of the record is compared, because an analyzer is not stored and the two
  // sides may differ in it.
  EXPECT_EQ(a.get_info() != nullptr, b.get_info() != nullptr);
  for (int t = 0; t < MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT; ++t) {
    // Without an argument record the getter leaves this start value alone, so it has to point at
    // valid text.
    const char* ta = "none";
    const char* tb = "none";
    bool ha = a.get_argument_value(arg(t), &ta);
    bool hb = b.get_argument_value(arg(t), &tb);
    EXPECT_EQ(ha, hb) << "argument " << t;
    if (ha && hb) {
      EXPECT_STREQ(ta, tb) << "argument " << t;
    }
  }
}

}  // namespace

TEST(SourceFileStore, EveryStoredFieldRoundTrips) {
  VYR_TEMP_DIR dir;
  MOLDU_ANALYZER* analyzer = reinterpret_cast<MOLDU_ANALYZER*>(&dir);
  // The values reach the edges of the fields: the flags use bit 31, the date needs more than 32
  // bits, and the core id has all 32 bits set.
  SF full("rtl/top.vhd", new VYR_FILE_INFO(), SF::TYPE(5), 12, SF::FLAGS(0x80000203u));
  full.set_fio_user_type(30);
  full.set_analyze_date(INT64_C(0x123456789A));
  full.set_library("work");
  full.add_argument(MRV_ARGUMENT_TYPE_TAG, nullptr);
  full.add_argument(MRV_ARGUMENT_TYPE_NOTE, "");
  full.set_md5_digest("d41d8cd98f00b204e9800998ecf8427e");
  full.set_trellin_core_id(0xFFFFFFFFu);
  full.set_trellin_source_core_ids(SF::CORE_ID_VEC{3, 0, 0x80000000u});
  full.get_info()->set_analyzer(analyzer);  // not stored
  SF* read = stored_round_trip(dir.file("full"), &full);
  ASSERT_NE(nullptr, read);
  expect_same(full, *read);
  ASSERT_NE(nullptr, read->get_info());
  EXPECT_FALSE(read->get_info()->can_analyze());
  EXPECT_STREQ("work", read->get_library());
  delete read;
  // The original still holds its analyzer, which would stop its destructor.
  full.clear_analyzer();

  // Covers the absent records: both must come back as null, not as empty ones.
  SF bare("/abs/b.v", nullptr, SF::TYPE(8));
  read = stored_round_trip(dir.file("bare"), &bare);
  ASSERT_NE(nullptr, read);
  expect_same(bare, *read);
  EXPECT_EQ(nullptr, read->get_info());
  EXPECT_EQ(nullptr, read->get_arguments());
  delete read;
}

TEST(SourceFileStore, FileInformationStoresNoField) {
  VYR_TEMP_DIR dir;
  VYR_FILE_INFO info(reinterpret_cast<MOLDU_ANALYZER*>(&dir));
  VYR_FILE_INFO* read = stored_round_trip(dir.file("info"), &info);
  ASSERT_NE(nullptr, read);
  EXPECT_EQ(nullptr, read->get_analyzer());
  delete read;
}
