// Properties over a generated corpus of paths, and over random texts.
#include <gtest/gtest.h>

#include <string>

#include "vyr_hpath_corpus.h"
#include "vyr_hpath_sys.h"
#include "vyr_identifier_sys.h"

namespace {
std::string str(const VYR_STRING& s) { return std::string(s.data(), s.size()); }
}  // namespace

// print(parse(text)) gives the text back; a relative path gains its leading '|'.
TEST(HPathCorpus, PrintOfParseGivesTheTextBack) {
  const auto corpus = vyr_make_hpath_corpus(50000, 20261226);
  size_t tails[4] = {0, 0, 0, 0};
  for (const VYR_CORPUS_PATH& entry : corpus) {
    SCOPED_TRACE(entry.text);
    VYR_HPATH path(entry.text);
    ASSERT_TRUE(path.is_valid()) << std::hex << path.get_error();
    ASSERT_EQ(entry.levels, path.get_levels());
    EXPECT_EQ(entry.has_root, path.has_root_entity());
    bool absolute = entry.text[0] == '|';
    EXPECT_EQ(absolute, path.is_absolute());
    ASSERT_EQ(absolute ? entry.text : "|" + entry.text, str(path.get_string()));

    std::string short_path = absolute ? entry.text.substr(1) : entry.text;
    if (entry.has_root) short_path = short_path.substr(short_path.find('|') + 1);
    EXPECT_EQ(short_path, str(path.get_short_hpath()));

    const VYR_HLEVEL* tail = path.get_tail_hlevel();
    switch (entry.tail) {
      case VYR_CORPUS_PATH::MEMBER: EXPECT_TRUE(tail->is_vector()); break;
      case VYR_CORPUS_PATH::SLICE: EXPECT_TRUE(tail->is_slice()); break;
      case VYR_CORPUS_PATH::SYNTHESIZED: EXPECT_TRUE(tail->is_synthesized()); break;
      default: EXPECT_TRUE(tail->is_scalar()); break;
    }
    ++tails[entry.tail];
    // A copy prints the same.
    VYR_HPATH copy(path);
    EXPECT_EQ(str(path.get_string()), str(copy.get_string()));
  }
  for (size_t n : tails) EXPECT_GT(n, 0u);
}

// No text crashes, hangs or breaks the parser's promises: an invalid path names a level, a
// split error or the empty path; a valid one prints in every form, and its print reads back
// to the same print unless a level carries both an entity and a suffix (the parse leaves
// the entity inside the instance text, so the print repeats it).
TEST(HPathCorpus, RandomTextsKeepTheParserPromises) {
  static const char alphabet[] = "ab0:.[]()~|\\{}- *?_$/\xc3\x80\t";
  VYR_CORPUS_RANDOM rnd(77);
  VYR_IDENTIFIER_SPLITTER splitter;
  VYR_IDENTIFIER_SPLIT_INFO info;
  for (int n = 0; n < 200000; ++n) {
    std::string text;
    unsigned length = rnd.range(0, 24);
    for (unsigned i = 0; i < length; ++i)
      text.push_back(alphabet[rnd.range(0, sizeof(alphabet) - 2)]);
    SCOPED_TRACE(text);
    splitter.split(text, &info);
    for (VYR_HLEVEL::LANGUAGE lang : {VYR_HLEVEL::VERILOG_LANGUAGE, VYR_HLEVEL::VHDL_LANGUAGE,
                                      VYR_HLEVEL::MIXED_LANGUAGE, VYR_HLEVEL::UNKNOWN_LANGUAGE}) {
      VYR_HPATH path(text, lang);
      if (!path.is_valid()) {
        bool level_error = false;
        for (size_t i = 0; i < path.get_levels(); ++i)
          level_error = level_error || !path.is_level_valid(i) ||
                        (path.get_hlevel(i)->is_synthesized() && i + 1 < path.get_levels());
        ASSERT_TRUE(level_error || (path.get_error() & 0x10) ||
                    text.find("||") != std::string::npos);
        continue;
      }
      VYR_STRING printed = path.get_string();
      VYR_HPATH again(std::string_view(printed), lang);
      bool entity_and_suffix = false;
      for (size_t i = 0; i < path.get_levels(); ++i)
        entity_and_suffix = entity_and_suffix || (path.get_hlevel(i)->has_entity() &&
                                                  path.get_hlevel(i)->is_synthesized());
      if (!entity_and_suffix) {
        ASSERT_TRUE(again.is_valid()) << str(printed);
        ASSERT_EQ(str(printed), str(again.get_string()));
      }
      for (size_t i = 0; i < path.get_levels(); ++i) {
        path.get_hlevel(i)->get_string(VYR_HLEVEL_FORMAT_NO_ENTITY);
        path.get_hlevel(i)->get_original_hlevel();
      }
    }
  }
}
