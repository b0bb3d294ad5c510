// Device locations: the kinds of resource a location assignment names, the parsed form of a
// location text, and the conversions between the assignment form (stored in the settings
// file), the parsed form and the display form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vyr_export.h"
#include "vyr_identifier_sys.h"
#include "vyr_mem_sys.h"
#include "vyr_options_sys.h"
#include "vyr_vlt_sys.h"

class VYR_PARSED_LOCATION;
class VYR_CHIP;

// The location option. Its option part (the base, the chip reference and the lookups) joins
// this class with the option family; the kinds, the tables, the parser and the writers are
// its static members.
class VYR_EXPORT VYR_LOCATION_OPTION : public VYR_OPTION {
 public:
  VYR_MEM_OPERATORS
  VYR_OPTION_VLT_SLOTS(VYR_LOCATION_OPTION)

  VYR_LOCATION_OPTION(VYR_ASSIGNMENT* asgn, VYR_OPTION_TARGET* target) : VYR_OPTION(asgn, target) {}
  VYR_LOCATION_OPTION(const VYR_LOCATION_OPTION&) = default;
  VYR_LOCATION_OPTION& operator=(const VYR_LOCATION_OPTION&) = default;
  ~VYR_LOCATION_OPTION() override;
  void debug_dump(std::ostream& out) const override;
  MRV_VALUE_TYPE_ENUM get_mrv_value_type() const override;
  using VYR_OPTION::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_LOCATION_OPTION* other, VLT_MATCH_DATA* data) const;

  // The location that governs a target: variable 156 by placement resolution, else 169.
  static VYR_LOCATION_OPTION* get_option(const VYR_OPTION_INTERFACE* target);
  static VYR_LOCATION_OPTION* get_option(const VYR_OPTION_INTERFACE* target, bool mark);
  static VYR_LOCATION_OPTION* get_location_option(const VYR_OPTION_INTERFACE* target,
                                                  MRV_VARIABLE_TYPE_ENUM type);
  static VYR_LOCATION_OPTION* get_location_option(const VYR_OPTION_INTERFACE* target,
                                                  MRV_VARIABLE_TYPE_ENUM type, bool mark);
  static uint32_t get_multi_location_options(const VYR_OPTION_INTERFACE* target,
                                             MRV_VARIABLE_TYPE_ENUM type,
                                             VYR_TYPED_OPTION_LIST<VYR_LOCATION_OPTION>* results,
                                             bool append);

  enum LOCATION_TYPE : int32_t {
    ILLEGAL = 0,
    LC,
    LAB,
    ROW,
    COL,
    QEZ_COL,
    HAJ_ROW,
    HAJ_COL,
    VASTOLAB,
    VASTOLAB_ROW,
    VASTOLAB_COL,  // 10
    VASTOLAB_ROW_HALF,
    VASTOLAB_COL_HALF,
    PAD,
    PIN,
    IOC,
    EC,
    ECA,
    ECB,
    QEZ,
    HAJ,  // 20
    SECTION,
    ELA_NAMED,
    ELA,
    PLL,
    PLL_REFCLK,
    LVDSRX,
    LVDSTX,
    LVDS_PLLRX,
    LVDS_PLLTX,
    HAJ_ALIAS,  // 30: named like HAJ; texts always parse as HAJ
    XIN,
    XOUT,
    FENTAR,
    DPRAM,
    XCLK,
    XDEDIO,
    CUSTOM_REGION,
    FAST_REGION,
    YANT_RX,
    YANT_TX,  // 40
    YANT_RXFIFO,
    YANT_TXFIFO,
    YANT_PLL,
    SEXP,
    ANY_VASTOLAB_ROW,
    ANY_VASTOLAB_COL,
    ANY_FAST_REGION,
    ANY_ROW,
    ANY_COL,
    ZOBU,  // 50
    ZUT,
    GOLM,
    PORTDATAOUT,
    PORTDATAIN,
    PORT_DATAOUT,
    PORT_DATAIN,
    PORTADATAOUT,
    PORTBDATAOUT,
    PORTAWE,
    PORTBRE,  // 60
    PORTBWE,
    CLK0,
    CLK1,
    ENA0,
    ENA1,
    CLR0,
    CLR1,
    PORTADATAIN,
    PORTBDATAIN,
    PORTAADDR,  // 70
    PORTBADDR,
    PORTABYTEENAMASKS,
    PORTBBYTEENAMASKS,
    PORTAADDRSTALL,
    PORTBADDRSTALL,
    DSP,
    DSPMULT,
    DSPOUT,
    SERDESTX,
    SERDESRX,  // 80
    QUAD,
    PEQTX,
    PEQRX,
    XGMII,
    LCCOMB,
    LCFF,
    FF,
    LABCELL,
    OSKUCELL,
    AZV,  // 90
    PROGRAM,
    ERASE,
    OSCENA,
    SBDIN,
    DRDIN,
    DRCLK,
    DRSHFT,
    ARDIN,
    ARCLK,
    ARSHFT,  // 100
    SBDOUT,
    BGPBUSY,
    DRDOUT,
    BUSY,
    OSC,
    ANY  // 106
  };
  static constexpr int LOCATION_TYPE_COUNT = ANY + 1;

  // Iterator over the kinds ILLEGAL..ANY. The end position holds ANY with the end mark set;
  // dereferencing it is an internal error.
  class VYR_EXPORT LOCATION_TYPE_ITERATOR {
   public:
    constexpr LOCATION_TYPE_ITERATOR(LOCATION_TYPE value, bool end) : m_value(value), m_end(end) {}
    LOCATION_TYPE operator*() const;
    LOCATION_TYPE_ITERATOR& operator++() {
      if (m_value == ANY)
        m_end = true;
      else
        m_value = static_cast<LOCATION_TYPE>(m_value + 1);
      return *this;
    }
    bool operator==(const LOCATION_TYPE_ITERATOR& o) const {
      return m_value == o.m_value && m_end == o.m_end;
    }
    bool operator!=(const LOCATION_TYPE_ITERATOR& o) const { return !(*this == o); }

   private:
    LOCATION_TYPE m_value;
    bool m_end;
  };
  static const LOCATION_TYPE_ITERATOR LOCATION_TYPE_BEGIN;
  static const LOCATION_TYPE_ITERATOR LOCATION_TYPE_END;

  // Kind names, indexed by kind: assignment form and display form. Built at load.
  static const VYR_STRING location_type_names[LOCATION_TYPE_COUNT];
  static const VYR_STRING location_type_ui_names[LOCATION_TYPE_COUNT];
  // Row letters "A".."Z", "AA".."AZ", "BA".."BZ" for rows 0..77.
  static constexpr int PIN_LETTER_COUNT = 78;
  static const char* const pin_letter_table[PIN_LETTER_COUNT];

  // True when the text parses to a kind other than ILLEGAL.
  static bool value_is_ok(const char* text);
  // Parses an assignment-form text; kind ILLEGAL when it is no location.
  static void create_parsed_location(const char* text, VYR_PARSED_LOCATION* location);
  // Writers of a location built by a caller: its fields must fit its kind (internal errors
  // otherwise). Where the assignment form of a location would not read back as it, the
  // writer gives another form of its kind that does, when there is one.
  static void create_asgn_string(VYR_STRING& out, const VYR_PARSED_LOCATION& location);
  static void create_ui_string(VYR_STRING& out, const VYR_PARSED_LOCATION& location);
  // Display form of an assignment-form text. A text that is no location, or whose parsed
  // fields the display writer cannot write, comes back unchanged.
  static void asgn_to_ui_string(const char* text, VYR_STRING& out);
  static void type_to_string(VYR_STRING& out, LOCATION_TYPE type);
  static void type_to_ui_string(VYR_STRING& out, LOCATION_TYPE type);
  // The first kind whose assignment-form name equals the text (any case); ILLEGAL otherwise.
  static LOCATION_TYPE string_to_type(const char* text);

  // The option part.
  VYR_CHIP* get_chip() const { return m_chip; }
  void set_chip(VYR_CHIP* chip) { m_chip = chip; }
  // The kind and the parsed form of the assignment's value text.
  LOCATION_TYPE get_opt_type() const;
  void get_value(VYR_PARSED_LOCATION* location) const;

 protected:
  VYR_LOCATION_OPTION() = default;
  VYR_OPTION_VLT_FRIENDS

 private:
  friend struct VYR_LOCATION_TEXT;
  friend struct VYR_LOCATION_WRITER;

  // Row letters to row number: v = v * 26 + (letter - 64), less 1; -1 for the empty text.
  static int letters_to_number(const char* letters, size_t length);
  static const char* number_to_letters(int number);
  // Splits the kind off the text; rest points into text.
  static LOCATION_TYPE break_asgn_string(const char* text, const char** rest);
  // Appends the value of a location after its kind's name. With `checked`, a field that does
  // not fit the kind makes it return false (out then holds a partial text) in place of the
  // internal error.
  static bool append_value_string(VYR_STRING& out, const VYR_PARSED_LOCATION& location,
                                  char separator, bool checked);
  static bool write_ui_string(VYR_STRING& out, const VYR_PARSED_LOCATION& location, bool checked);
  // The parser without its debug trace.
  static void read_location(const char* text, VYR_PARSED_LOCATION* location);
  // The first form of the location's kind that reads back as the location; false for none.
  static bool write_readable_form(VYR_STRING& out, const VYR_PARSED_LOCATION& location);

  VYR_CHIP* m_chip = nullptr;
};

// A decoded location. Every integer is -1 when not given.
class VYR_EXPORT VYR_PARSED_LOCATION {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_PARSED_LOCATION> s_thunk;

  VYR_LOCATION_OPTION::LOCATION_TYPE type = VYR_LOCATION_OPTION::ILLEGAL;
  int32_t index = -1;
  int32_t row = -1;      // row, or the first X of a coordinate region
  int32_t col = -1;      // column, or the first Y of a coordinate region
  int32_t gol_row = -1;  // row and column of the VastoLAB
  int32_t gol_col = -1;
  VYR_STRING pin_name;
  int32_t row_1 = -1;  // the same for the second corner of a region
  int32_t col_1 = -1;
  int32_t gol_row_1 = -1;
  int32_t gol_col_1 = -1;
  int32_t bl_type = -1;  // region corner kinds: 1 LAB, 2 HAJ, 3 VastoLAB, 5 QEZ, 6 X/Y
  int32_t tr_type = -1;
  VYR_STRING pin_name_1;
  int32_t x = -1;
  int32_t y = -1;

  void operator<<(VYR_VLT_SEGMENT& segment);
};
