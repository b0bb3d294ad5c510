// Damaged and hostile segment images: every one is a clean VLT_DATABASE_EXCEPTION.
#include <cctype>
#include <functional>
#include <memory>

#include "toy_persist.h"
#include "vyr_test_support.h"

namespace {

typedef std::vector<unsigned char> BYTES;

BYTES graph_image() {
  // The damage cases look for particular tokens of this graph, such as "ref new #3 ", so a change
  // to the graph can leave them without a target.
  std::unique_ptr<TOY_GRAPH> g(toy_make_graph(3));
  BYTES bytes;
  EXPECT_TRUE(vlt_write_ptr_to_buffer(bytes, vyr_xfr_root_ptr<TOY_GRAPH, 149>, g.get()));
  return bytes;
}

// Reads an image as a graph; true when it threw VLT_DATABASE_EXCEPTION.
bool read_fails(const BYTES& bytes, bool verify_checksum = true) {
  VLT_READ_OPTIONS options;
  options.verify_checksum = verify_checksum;
  TOY_GRAPH* read = nullptr;
  try {
    vlt_read_ptr_from_buffer(bytes.data(), bytes.size(), vyr_xfr_root_ptr<TOY_GRAPH, 149>, read,
                             options);
  } catch (const VLT_DATABASE_EXCEPTION&) {
    // A throw counts as a proper failure only if the caller's pointer is still null. Exceptions of
    // other types pass through and fail the test.
    return read == nullptr;
  }
  // A damaged image may still read successfully, and the caller of the read then owns the graph.
  delete read;
  return false;
}

// The tokens of an image's dump: (offset, text) per token line.
std::vector<std::pair<size_t, std::string>> dump_tokens(const BYTES& bytes) {
  std::vector<std::pair<size_t, std::string>> tokens;
  std::string dump = vlt_dump_buffer(bytes.data(), bytes.size());
  size_t at = 0;
  while (at < dump.size()) {
    size_t eol = dump.find('\n', at);
    std::string line = dump.substr(at, eol - at);
    // The last line may lack a newline, and then the scan ends here.
    at = eol == std::string::npos ? dump.size() : eol + 1;
    size_t digits = line.find_first_not_of(' ');
    // Lines that do not start with a number carry no token, such as those of the class table.
    if (digits == std::string::npos || !isdigit(static_cast<unsigned char>(line[digits]))) continue;
    // Skips the offset and the blanks after it, so a line "  52 count 3" yields 52 and "count 3".
    size_t text = line.find_first_not_of(' ', line.find(' ', digits));
    tokens.push_back({std::stoul(line.substr(digits)), line.substr(text)});
  }
  return tokens;
}

// Offset of the first run of tokens starting with the given texts.
size_t token_offset(const BYTES& bytes, std::vector<std::string> run) {
  auto tokens = dump_tokens(bytes);
  // The bound keeps the inner loop from running past the last token. Texts match as prefixes, so
  // the blank that ends "ref new #1 " keeps it from matching #10.
  for (size_t i = 0; i + run.size() <= tokens.size(); ++i) {
    size_t k = 0;
    while (k < run.size() && tokens[i + k].second.compare(0, run[k].size(), run[k]) == 0) ++k;
    if (k == run.size()) return tokens[i].first;
  }
  ADD_FAILURE() << "no token " << run[0] << " in\n" << vlt_dump_buffer(bytes.data(), bytes.size());
  // The failure is recorded above because 0 is also a usable offset and would not show the miss.
  return 0;
}

size_t class_index(const BYTES& bytes, const std::string& key) {
  std::string dump = vlt_dump_buffer(bytes.data(), bytes.size());
  // The key ends its line in the class table. From there the search goes back to the word "class
  // ", and the index follows six characters later.
  size_t at = dump.find(" " + key + "\n");
  EXPECT_NE(at, std::string::npos) << key;
  size_t line = dump.rfind("class ", at);
  return std::stoul(dump.substr(line + 6));
}

size_t find(const BYTES& bytes, const std::string& text) {
  auto it = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
  EXPECT_NE(it, bytes.end()) << text;
  return static_cast<size_t>(it - bytes.begin());
}

// The new bytes may differ in number from the old ones, so offsets past this place are stale after
// the call.
void replace(BYTES& bytes, size_t at, size_t length, const BYTES& with) {
  bytes.erase(bytes.begin() + static_cast<long>(at),
              bytes.begin() + static_cast<long>(at + length));
  bytes.insert(bytes.begin() + static_cast<long>(at), with.begin(), with.end());
}

struct DAMAGE {
  const char* name;
  std::function<void(BYTES&)> edit;  // edits the image; the payload is resealed afterwards
  // False leaves the header as it was, so header or checksum must catch the edit; true makes them
  // agree with it, so the class table or the tokens must.
  bool reseal;
};

}  // namespace

TEST(PersistDamage, TruncationAtEveryOffsetIsAReadError) {
  BYTES bytes = graph_image();
  // The undamaged image has to read, or the failures below would prove nothing.
  ASSERT_FALSE(read_fails(bytes));
  for (size_t n = 0; n < bytes.size(); ++n) {
    BYTES cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
    EXPECT_TRUE(read_fails(cut)) << "cut at " << n;
    // The same cut with a header that agrees with it reaches the token reader.
    if (n >= 40) {
      vlt_seal_buffer(cut);
      EXPECT_TRUE(read_fails(cut)) << "sealed cut at " << n;
    }
  }
}

TEST(PersistDamage, DamagedImagesAreReadErrors) {
  // The class table stores type names as the compiler spells them, so they are taken at run time.
  const std::string leaf_key = typeid(TOY_LEAF).name();
  const std::string node_key = typeid(TOY_NODE).name();
  const DAMAGE cases[] = {
      {"wrong magic", [](BYTES& b) { b[1] ^= 0x20; }, false},
      {"other format version", [](BYTES& b) { b[8] = 9; }, false},
      {"unknown flags", [](BYTES& b) { b[13] = 0x80; }, false},
      {"flipped payload bit", [](BYTES& b) { b[b.size() / 2] ^= 0x04; }, false},
      {"flipped header bit", [](BYTES& b) { b[20] ^= 0x01; }, false},
      {"trailing byte", [](BYTES& b) { b.push_back(0x21); }, false},
      {"trailing token", [](BYTES& b) { b.push_back(0x21); }, true},
      {"other layout number", [&](BYTES& b) { b[find(b, leaf_key) + leaf_key.size()] ^= 0x01; },
       true},
      {"unknown class", [&](BYTES& b) { b[find(b, leaf_key) + leaf_key.size() - 1] = 'Q'; }, true},
      {"abstract class created",
       [&](BYTES& b) {
         size_t at = token_offset(b, {"ref new #1 "});
         // A new reference is a tag followed by the class index, here changed to that of the
         // abstract base.
         b[at + 1] = static_cast<unsigned char>(class_index(b, node_key));
       },
       true},
      {"class index out of range",
       [&](BYTES& b) { b[token_offset(b, {"ref new #0 "}) + 1] = 0x7F; }, true},
      {"back reference to an object not yet met",
       [&](BYTES& b) {
         // Tag and class index give way to a back reference to object 112.
         replace(b, token_offset(b, {"ref new #2 "}), 2, {0x11, 0x70});
       },
       true},
      {"huge count",
       [&](BYTES& b) {
         // Seven bits a byte, low bits first, these five bytes make 1073741822.
         replace(b, token_offset(b, {"count "}), 2, {0x04, 0xFE, 0xFF, 0xFF, 0xFF, 0x03});
       },
       true},
      {"count over the bytes left",
       [&](BYTES& b) {
         // The two value bytes make 112 + 127 * 128 = 16368, a modest count but more than the
         // image can hold.
         replace(b, token_offset(b, {"count "}), 2, {0x04, 0xF0, 0x7F});
       },
       true},
      {"overlong integer",
       [&](BYTES& b) {
         // Six value bytes, where a 32-bit value needs at most five.
         replace(b, token_offset(b, {"int "}), 2, {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
       },
       true},
      {"bad enumeration value", [&](BYTES& b) { b[token_offset(b, {"enum 2"}) + 1] = 0x0E; }, true},
      {"bad bool token", [&](BYTES& b) { b[token_offset(b, {"bool true"})] = 0x07; }, true},
      {"wrong token kind", [&](BYTES& b) { b[token_offset(b, {"u16 "})] = 0x01; }, true},
      {"16-bit value out of range",
       [&](BYTES& b) {
         // The value is 4 * 16384 = 65536, one more than 16 bits can hold.
         replace(b, token_offset(b, {"u16 "}), 4, {0x03, 0x80, 0x80, 0x04});
       },
       true},
      {"object of an unexpected class",
       [&](BYTES& b) {
         b[token_offset(b, {"begin "}) + 1] = static_cast<unsigned char>(class_index(b, leaf_key));
       },
       true},
      {"owned object owned twice",
       [&](BYTES& b) {
         // The second branch's null owned child becomes the first branch's owned child.
         replace(b, token_offset(b, {"ref null", "count 0", "absent"}), 1, {0x11, 0x07});
       },
       true},
      {"side reference in a whole segment",
       [&](BYTES& b) {
         replace(b, token_offset(b, {"ref new #3 "}), 2, {0x13, 0x00});
       },
       true},
  };
  const BYTES good = graph_image();
  for (const DAMAGE& c : cases) {
    BYTES bytes = good;
    // The edit comes before the seal; the other way round the checksum would reject the image
    // before the damage was reached.
    c.edit(bytes);
    if (c.reseal) vlt_seal_buffer(bytes);
    EXPECT_TRUE(read_fails(bytes)) << c.name << "\n" << vlt_dump_buffer(bytes.data(), bytes.size());
  }
}

TEST(PersistDamage, RandomFlipsWithoutChecksumNeverCrash) {
  // With the checksum bypassed every flip reaches the token reader; any outcome but a crash
  // or a leak is fine.
  const BYTES good = graph_image();
  // A fixed seed makes each run flip the same bits, and unsigned arithmetic lets the generator
  // wrap.
  uint32_t seed = 12345;
  for (int i = 0; i < 3000; ++i) {
    BYTES bytes = good;
    for (int k = 0; k < 1 + i % 3; ++k) {
      seed = seed * 1103515245u + 12345u;
      // Positions start at 40, so the header stays intact. Position and bit number come from
      // higher bits of the seed, as the lowest bits of such a generator repeat quickly.
      size_t at = 40 + (seed >> 8) % (bytes.size() - 40);
      bytes[at] ^= static_cast<unsigned char>(1u << ((seed >> 4) % 8));
    }
    // The result does not matter, but an exception other than VLT_DATABASE_EXCEPTION still fails
    // the test.
    read_fails(bytes, false);
  }
}
