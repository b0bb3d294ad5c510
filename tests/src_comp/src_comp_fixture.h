// A collection without instance holding {Foo, foo, Bar@work, legacy baz, case-sensitive Qux}.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vyr_src_comp_sys.h"
#include "vyr_test_support.h"

// Fills a collection with five components whose names and libraries clash on purpose, and wraps
// the lookups so that tests can pass the mode as a plain number. The pointers stay borrowed from
// the collection.
struct SRC_COMP_SET {
  typedef VYR_SOURCE_COMPONENT_COL_BODY BODY;
  static constexpr VYR_SOURCE_COMPONENT::TYPE IP = VYR_SOURCE_COMPONENT::TYPE_IP;

  SRC_COMP_SET() {
    // The order matters: it gives the ids 1 to 5 and makes Foo, not foo, the holder of their
    // shared case-insensitive entry.
    m_foo = m_col.create("Foo", IP);
    m_foo2 = m_col.create("foo", IP);
    m_bar = m_col.create("Bar", "work", IP);
    // Goes through the body, whose create takes the legacy flag as last argument.
    m_baz = body()->create("baz", IP, true);
    m_qux = m_col.create("Qux", IP);
    m_qux->set_is_case_sensitive(true);
  }

  BODY* body() { return m_col.get_body(); }
  VYR_SOURCE_COMPONENT* find(const char* name, const char* library, int mode) {
    return m_col.find(name, library, static_cast<BODY::CASE_SENSITIVITY>(mode));
  }
  VYR_SOURCE_COMPONENT_COL::iterator at(const char* name, int mode = BODY::CASE_SENSITIVE) {
    return m_col.find_iterator(name, static_cast<BODY::CASE_SENSITIVITY>(mode));
  }
  // The names in iteration order.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (auto it = m_col.begin(); it != m_col.end(); ++it)
      out.push_back((*it)->get_component_name().c_str());
    return out;
  }

  VYR_SOURCE_COMPONENT_COL m_col{true, nullptr};
  VYR_SOURCE_COMPONENT* m_foo = nullptr;
  VYR_SOURCE_COMPONENT* m_foo2 = nullptr;
  VYR_SOURCE_COMPONENT* m_bar = nullptr;
  VYR_SOURCE_COMPONENT* m_baz = nullptr;
  VYR_SOURCE_COMPONENT* m_qux = nullptr;
};

class SrcCompTest : public ::testing::Test, public SRC_COMP_SET {};
