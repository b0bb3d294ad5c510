// A target whose neighbours and resolution caches the test sets, over the option fixture.
#pragma once

#include <map>
#include <vector>

#include "options_fixture.h"

// Stands in for a real option target by answering each resolution hook from plain members, so a
// test builds its neighbourhood by assigning pointers. The two counted lookups pass on to the base
// class, and the cache hooks work on ordinary maps that a test can inspect. ResolutionTest creates
// these targets, links them into chains and owns them until teardown.
class RES_TARGET : public TEST_TARGET {
 public:
  using VYR_OPTION_TARGET::find_single_option;
  // Neighbours are borrowed pointers, null where there is none; a target never deletes them.
  RES_TARGET* local = nullptr;
  RES_TARGET* parent = nullptr;
  RES_TARGET* deflt = nullptr;
  std::vector<VYR_OPTION_INTERFACE*> wildcards;
  // Keeps both resolution caches, as instance names do.
  bool cached = false;
  // The counters and caches are mutable because the overridden hooks are const.
  mutable int single_lookups = 0;
  mutable int list_lookups = 0;
  mutable std::map<int, VYR_OPTION*> cache;
  mutable std::map<int, VYR_OPTION_LIST> lists;

  VYR_OPTION* find_single_option(MRV_VARIABLE_TYPE_ENUM type) const override {
    ++single_lookups;
    return VYR_OPTION_TARGET::find_single_option(type);
  }
  bool find_option(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* out) const override {
    ++list_lookups;
    return VYR_OPTION_TARGET::find_option(type, out);
  }
  VYR_OPTION_INTERFACE* local_resolution() const override { return local; }
  VYR_OPTION_INTERFACE* hierarchical_resolution() const override { return parent; }
  VYR_OPTION_INTERFACE* default_resolution() const override { return deflt; }
  VYR_OPTION_INTERFACE* wildcard_resolution(MRV_VARIABLE_TYPE_ENUM,
                                            INTERFACE_LIST* matches) const override {
    // Matches are appended, so entries already in the list stay. With wildcards a and b both are
    // added and a is returned, the same one the overload without a list gives.
    matches->insert(matches->end(), wildcards.begin(), wildcards.end());
    return wildcards.empty() ? nullptr : wildcards.front();
  }
  VYR_OPTION_INTERFACE* wildcard_resolution(MRV_VARIABLE_TYPE_ENUM) const override {
    return wildcards.empty() ? nullptr : wildcards.front();
  }
  VYR_OPTION* read_cache(MRV_VARIABLE_TYPE_ENUM type, bool* hit) const override {
    // A stored null option is still a hit, so a lookup that found nothing can be remembered too.
    auto it = cache.find(type);
    *hit = cached && it != cache.end();
    return *hit ? it->second : nullptr;
  }
  void write_cache(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION* option) const override {
    if (cached) cache[type] = option;
  }
  VYR_OPTION_LIST* read_pt_to_pt_cache(MRV_VARIABLE_TYPE_ENUM type, bool* hit) const override {
    auto it = lists.find(type);
    *hit = cached && it != lists.end();
    // The pointer leads into the map itself, so a later write for the same type changes the list
    // the caller sees.
    return *hit ? &it->second : nullptr;
  }
  void write_pt_to_pt_cache(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* options) const override {
    // The list is copied, and options must not be null while caching is on.
    if (cached) lists[type] = *options;
  }
};

class ResolutionTest : public OptionTest {
 protected:
  static constexpr int kLowPriority = 10;
  static constexpr int kDefaultValue = 9;
  static constexpr int kFound = 14;
  static void flag(VYR_OPTION* o, int n) { o->get_assignment()->set_flag(vyr_asgn_flag(n)); }
  // Tests the flag that flag(o, kFound) would set.
  static bool found(const VYR_OPTION* o) {
    return o->get_assignment()->test_flag(vyr_asgn_flag(kFound));
  }
  // A chain of targets, [0] the root; each level's default target is the root.
  std::vector<RES_TARGET*> chain(size_t depth, bool cached = false) {
    std::vector<RES_TARGET*> out;
    for (size_t i = 0; i < depth; ++i) {
      m_targets.emplace_back(new RES_TARGET());
      RES_TARGET* t = m_targets.back().get();
      t->cached = cached;
      // With a depth of 3, [1] has [0] as parent and default, while [2] has [1] as parent and [0]
      // as default. The root gets neither.
      if (i > 0) {
        t->parent = out.back();
        t->deflt = out.front();
      }
      out.push_back(t);
    }
    return out;
  }
  RES_TARGET* target() { return chain(1).front(); }
  // A wildcard holder and a local chain of two (schema, component) for the target.
  struct NEIGHBOURS {
    RES_TARGET* wildcard;
    RES_TARGET* schema;
    RES_TARGET* component;
  };
  NEIGHBOURS neighbours(RES_TARGET* t) {
    NEIGHBOURS n{target(), target(), target()};
    // A second call for the same target adds another wildcard but replaces its local chain.
    t->wildcards.push_back(n.wildcard);
    t->local = n.schema;
    n.schema->local = n.component;
    return n;
  }
  void TearDown() override {
    // The targets still exist while the base class tears down, and are deleted only afterwards.
    OptionTest::TearDown();
    m_targets.clear();
  }
  std::vector<std::unique_ptr<RES_TARGET>> m_targets;
};
