// Writes the seed corpus: a graph, a graph whose ownership overlaps, and a box of containers,
// in both input forms.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "toy_persist.h"

namespace {

// Stores a serialized image as a fuzz input led by its mode byte. Odd modes drop the first 40
// bytes, the header the fuzz target puts back itself, so those images must hold at least 40 bytes.
// Main builds each object, serializes it and passes the image here; a file that can't be opened is
// skipped silently.
void save(const std::string& path, unsigned char mode, const std::vector<unsigned char>& image) {
  std::vector<unsigned char> input(1, mode);
  if (mode & 1)
    input.insert(input.end(), image.begin() + 40, image.end());
  else
    input.insert(input.end(), image.begin(), image.end());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(input.data(), 1, input.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : ".";
  std::vector<unsigned char> image;
  std::unique_ptr<TOY_GRAPH> graph(toy_make_graph(4));
  vlt_write_ptr_to_buffer(image, vyr_xfr_root_ptr<TOY_GRAPH, 149>, graph.get());
  save(dir + "/graph_image", 0, image);
  save(dir + "/graph_payload", 1, image);
  {
    // Overlapping ownership: a ring of owners, and a listed node that a branch also owns.
    TOY_GRAPH ring;
    TOY_BRANCH* a = new TOY_BRANCH;
    TOY_BRANCH* b = new TOY_BRANCH;
    a->m_owned_child = b;
    // Closes the ring: a owns b and b owns a, with a as the entry.
    b->m_owned_child = a;
    ring.m_entry = a;
    TOY_BRANCH* c = new TOY_BRANCH;
    c->m_owned_child = new TOY_LEAF;
    // The leaf is reachable twice, from the list and as the owned child of c.
    ring.m_nodes = {c, c->m_owned_child};
    vlt_write_ptr_to_buffer(image, vyr_xfr_root_ptr<TOY_GRAPH, 149>, &ring);
    save(dir + "/graph_owners_overlap", 0, image);
  }
  TOY_BOX box;
  for (int i = 0; i < 4; ++i) {
    uint32_t id = static_cast<uint32_t>(10 + i);
    // Names run against the ids: id 10 is "c3" and id 13 is "c0", so ordering by name differs from
    // ordering by id.
    toy_child_names[id] = "c" + std::to_string(3 - i);
    box.m_children.insert(id);
    TOY_ASGN* a = box.add_asgn("a" + std::to_string(i));
    // The same pointer serves as key and value here and goes into the list too, so the image has
    // shared references.
    box.m_asgns.emplace(TOY_KEY{a}, a);
    box.m_list.push_back(a);
    box.m_map["k" + std::to_string(i)] = i;
    box.m_strings["s" + std::to_string(i)] = "v";
    box.m_ints.push_back(i);
    box.m_int_set.insert(i);
  }
  // Adds a null pointer to the container contents.
  box.m_lists[1] = nullptr;
  vlt_write_ptr_to_buffer(image, vyr_xfr_root_ptr<TOY_BOX, 149>, &box);
  // Mode 2 sets the box bit alone; mode 3 adds the payload bit.
  save(dir + "/box_image", 2, image);
  save(dir + "/box_payload", 3, image);
  return 0;
}
