// The file graph at 10k and 100k files, each with ten dependents (100k and 1M file edges),
// and ten hierarchy entries per file (1M names at 100k files, each name holding one file).
// Measured against the same graph on std::unordered_map / std::unordered_set, with the same
// file-to-holder index, in the same run:
//   add          every file edge and hierarchy entry into an empty graph;
//   closure      get_transitive_dependents from 1k seeds;
//   tree         get_tree_dependents from the root of a real name tree whose names are all
//                IP macrofunctions (the walk reaches every name);
//   remove all   remove_all_references of every file, on a copy made outside the timing.
// Targets: each at most 1.5 times the baseline; per-element time at 100k files at most 1.5
// times the one at 10k (linear).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_bench_support.h"
#include "vyr_file_deps_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

constexpr int EDGES_PER_FILE = 10;
constexpr int NAMES_PER_FILE = 10;
constexpr int SEEDS = 1000;

enum MEASURE { ADD, CLOSURE, TREE, REMOVE_ALL, MEASURES };
const char* const MEASURE_NAMES[MEASURES] = {"add", "closure", "tree", "remove all"};

// Ratios ours / baseline per measure, and ns per element per measure and size.
std::vector<double> g_ratios[MEASURES];
std::map<int, double> g_ours_ns[MEASURES];
std::map<int, double> g_base_ns[MEASURES];

// The baseline: the same tables and index on the standard containers.
struct STD_GRAPH {
  typedef std::unordered_set<VYR_SOURCE_FILE*> SET;
  std::unordered_map<VYR_SOURCE_FILE*, SET> fwd, rev;
  std::unordered_map<uint32_t, SET> hier, secure;
  std::unordered_map<VYR_SOURCE_FILE*, std::unordered_set<uint64_t>> index;

  void add(VYR_SOURCE_FILE* a, VYR_SOURCE_FILE* b) {
    fwd[a].insert(b);
    rev[b].insert(a);
  }
  void add(uint32_t id, VYR_SOURCE_FILE* f) {
    if (hier[id].insert(f).second) index[f].insert(uint64_t(id) << 1);
  }
  void closure(SET& files) const {
    std::vector<VYR_SOURCE_FILE*> work(files.begin(), files.end());
    while (!work.empty()) {
      VYR_SOURCE_FILE* f = work.back();
      work.pop_back();
      auto it = fwd.find(f);
      if (it == fwd.end()) continue;
      for (VYR_SOURCE_FILE* d : it->second)
        if (files.insert(d).second) work.push_back(d);
    }
  }
  void remove(VYR_SOURCE_FILE* a, VYR_SOURCE_FILE* b) {
    auto it = fwd.find(a);
    if (it == fwd.end()) return;
    auto drop = [&](VYR_SOURCE_FILE* x) {
      auto r = rev.find(x);
      if (r == rev.end()) return;
      r->second.erase(a);
      if (r->second.empty()) rev.erase(r);
    };
    if (b) {
      if (it->second.erase(b)) drop(b);
    } else {
      for (VYR_SOURCE_FILE* x : it->second) drop(x);
      it->second.clear();
    }
    if (it->second.empty()) fwd.erase(it);
  }
  void remove_all(VYR_SOURCE_FILE* f) {
    remove(f, nullptr);
    auto r = rev.find(f);
    if (r != rev.end()) {
      SET local = r->second;
      for (VYR_SOURCE_FILE* a : local) remove(a, f);
    }
    auto h = index.find(f);
    if (h == index.end()) return;
    for (uint64_t key : h->second) {
      auto& table = (key & 1) ? secure : hier;
      auto e = table.find(uint32_t(key >> 1));
      if (e != table.end()) e->second.erase(f);
    }
    index.erase(h);
  }
};

// The same walk as get_tree_dependents, on the baseline's table.
void std_tree(const STD_GRAPH& g, const VYR_INSTANCE_NAME* root, STD_GRAPH::SET& out) {
  std::vector<const VYR_INSTANCE_NAME*> work{root};
  VYR_NAME_SERVICE* service = root->get_name_service();
  while (!work.empty()) {
    const VYR_INSTANCE_NAME* n = work.back();
    work.pop_back();
    auto it = g.hier.find(n->get_name_id());
    if (it != g.hier.end()) out.insert(it->second.begin(), it->second.end());
    for (VYR_CONST_NAME_ITERATOR c = n->begin_child(), e = n->end_child(); c != e; ++c) {
      const VYR_INSTANCE_NAME* child = service->get_instance_name(c.get_id());
      const VYR_INSTANCE_SCHEMA* schema = child ? child->get_schema() : nullptr;
      if (!schema || !(schema->get_flag() & VYR_INSTANCE_SCHEMA::MACROFUNCTION_TYPE)) continue;
      const VYR_SOURCE_COMPONENT* comp = schema->get_source_component();
      if (comp && comp->is_ip()) work.push_back(child);
    }
  }
}

// A name tree of `count` names below the instance's root, ten children a name, all of one IP
// component; the names in creation order.
struct NAME_TREE {
  VYR_SIM_ACTION_PT_INSTANCE* inst = nullptr;
  VYR_INSTANCE_NAME* top = nullptr;
  std::vector<VYR_INSTANCE_NAME*> names;

  explicit NAME_TREE(size_t count) {
    inst = new VYR_SIM_ACTION_PT_INSTANCE("sim", "user", "", "top");
    inst->create_type_db();
    VYR_NAME_MGR::init(inst);
    inst->initialize_name_vector("top");
    VYR_NAME_SERVICE* service = inst->get_name_service();
    VYR_SOURCE_COMPONENT* comp = service->create_source_component("ipc", "work");
    comp->set_type(VYR_SOURCE_COMPONENT::TYPE_IP);
    VYR_INSTANCE_NAME* root = inst->get_rooted_at()->get_m_parent();
    top = service->create_instance_name("t", "ipc", "work", root);
    names.push_back(top);
    for (size_t i = 1; i < count; ++i) {
      VYR_INSTANCE_NAME* parent = names[(i - 1) / 10];
      names.push_back(
          service->create_instance_name("u" + std::to_string(i % 10), "ipc", "work", parent));
    }
  }
  ~NAME_TREE() {
    delete inst;
    VYR_NAME_MGR::uninit();
  }
};

struct CASE {
  int files;
  std::vector<VYR_SOURCE_FILE*> file_ptrs;
  std::vector<std::pair<int, int>> edges;
  std::vector<std::pair<uint32_t, int>> entries;  // (name id, file)
  std::vector<int> seeds;
  std::unique_ptr<NAME_TREE> tree;
};

// Files are addresses only: the graph never looks inside them.
std::vector<char> g_file_pool;

CASE make_case(int files) {
  CASE c;
  c.files = files;
  if (g_file_pool.size() < size_t(files) * 16) g_file_pool.resize(size_t(files) * 16);
  for (int i = 0; i < files; ++i)
    c.file_ptrs.push_back(reinterpret_cast<VYR_SOURCE_FILE*>(&g_file_pool[size_t(i) * 16]));
  std::mt19937 rng{uint32_t(files)};
  for (int a = 0; a < files; ++a)
    for (int k = 0; k < EDGES_PER_FILE; ++k) c.edges.push_back({a, int(rng() % uint32_t(files))});
  c.tree.reset(new NAME_TREE(size_t(files) * NAMES_PER_FILE));
  for (VYR_INSTANCE_NAME* n : c.tree->names)
    c.entries.push_back({n->get_name_id(), int(rng() % uint32_t(files))});
  for (int i = 0; i < SEEDS; ++i) c.seeds.push_back(int(rng() % uint32_t(files)));
  return c;
}

void BM_FileDeps(benchmark::State& state) {
  const int files = int(state.range(0));
  CASE c = make_case(files);
  const size_t add_elements = c.edges.size() + c.entries.size();
  double ours[MEASURES] = {}, base[MEASURES] = {};
  size_t closure_size = 0, tree_size = 0;
  for (auto _ : state) {
    VYR_FILE_DEPENDENCIES g;
    STD_GRAPH s;
    double t[MEASURES], b[MEASURES];
    t[ADD] = vyr_bench_elapsed_ns([&] {
      for (auto& [a, d] : c.edges) g.add_dependent(c.file_ptrs[a], c.file_ptrs[d]);
      for (auto& [id, f] : c.entries) g.add_dependent(id, c.file_ptrs[f]);
    });
    b[ADD] = vyr_bench_elapsed_ns([&] {
      for (auto& [a, d] : c.edges) s.add(c.file_ptrs[a], c.file_ptrs[d]);
      for (auto& [id, f] : c.entries) s.add(id, c.file_ptrs[f]);
    });
    t[CLOSURE] = vyr_bench_elapsed_ns([&] {
      VYR_SOURCE_FILE_SET set;
      for (int i : c.seeds) set.insert(c.file_ptrs[i]);
      g.get_transitive_dependents(set);
      closure_size = set.size();
    });
    b[CLOSURE] = vyr_bench_elapsed_ns([&] {
      STD_GRAPH::SET set;
      for (int i : c.seeds) set.insert(c.file_ptrs[i]);
      s.closure(set);
      benchmark::DoNotOptimize(set.size());
    });
    t[TREE] = vyr_bench_elapsed_ns([&] {
      VYR_SOURCE_FILE_SET out;
      g.get_tree_dependents(c.tree->top, out);
      tree_size = out.size();
    });
    b[TREE] = vyr_bench_elapsed_ns([&] {
      STD_GRAPH::SET out;
      std_tree(s, c.tree->top, out);
      benchmark::DoNotOptimize(out.size());
    });
    {
      VYR_FILE_DEPENDENCIES copy(g);
      STD_GRAPH scopy(s);
      t[REMOVE_ALL] = vyr_bench_elapsed_ns([&] {
        for (VYR_SOURCE_FILE* f : c.file_ptrs) copy.remove_all_references(f);
      });
      b[REMOVE_ALL] = vyr_bench_elapsed_ns([&] {
        for (VYR_SOURCE_FILE* f : c.file_ptrs) scopy.remove_all(f);
      });
    }
    for (int m = 0; m < MEASURES; ++m) {
      ours[m] += t[m];
      base[m] += b[m];
      g_ratios[m].push_back(t[m] / b[m]);
    }
  }
  const double elements[MEASURES] = {double(add_elements), double(closure_size),
                                     double(c.tree->names.size()), double(files)};
  double iterations = double(state.iterations());
  for (int m = 0; m < MEASURES; ++m) {
    double o = ours[m] / iterations / elements[m], p = base[m] / iterations / elements[m];
    g_ours_ns[m][files] = o;
    g_base_ns[m][files] = p;
    std::string name = MEASURE_NAMES[m];
    for (char& ch : name)
      if (ch == ' ') ch = '_';
    state.counters[name + "_ns"] = o;
    state.counters[name + "_base_ns"] = p;
    state.counters[name + "_ratio"] = o / p;
  }
  state.counters["closure_files"] = double(closure_size);
  state.counters["tree_files"] = double(tree_size);
}

}  // namespace

BENCHMARK(BM_FileDeps)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  std::vector<std::string> missed;
  for (int m = 0; m < MEASURES; ++m)
    vyr_bench_check(missed, (std::string(MEASURE_NAMES[m]) + " vs std::unordered_*").c_str(),
                    g_ratios[m], 1.5);
  for (int m = 0; m < MEASURES; ++m) {
    if (!g_ours_ns[m].count(10000) || !g_ours_ns[m].count(100000)) continue;
    double ours = g_ours_ns[m][100000] / g_ours_ns[m][10000];
    double base = g_base_ns[m][100000] / g_base_ns[m][10000];
    std::printf("%-12s ns per element 10k %.1f, 100k %.1f: scaling %.2f (baseline %.2f)\n",
                MEASURE_NAMES[m], g_ours_ns[m][10000], g_ours_ns[m][100000], ours, base);
    vyr_bench_check(missed, (std::string(MEASURE_NAMES[m]) + " per element, 100k / 10k").c_str(),
                    {ours}, 1.5);
  }
  bench_print_targets(missed, "each <= 1.5x the std baseline, per-element time 100k/10k <= 1.5");
  return 0;
}
