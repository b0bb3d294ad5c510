// One sample text per location kind (kind 30, which reads as kind 20, aside), in
// assignment form and display form. Shared by the location tests and the benchmark.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "vyr_location_sys.h"

// One text per kind, in assignment form and display form.
struct KIND_CASE {
  // Number of a VYR_LOCATION_OPTION::LOCATION_TYPE; the loop below casts to that type to get the
  // kind's name.
  int kind;
  std::string asgn;
  // Not simply asgn with blanks for underscores: Col is written out as Column, LC3_B12 keeps its
  // underscore, and Fast_Region_4 reads as Bottom Fast Region 2, where even the number differs.
  std::string ui;
};

// Returns 106 cases: 55 from the table and 51 from the loop. They are not sorted by kind, since 85
// to 89 and 106 stand in the table ahead of 50, so find a case by its kind and not by its index.
inline std::vector<KIND_CASE> kind_cases() {
  std::vector<KIND_CASE> cases = {
      {0, "Illegal", "Illegal"},
      {1, "LC3_B12", "LC3_B12"},
      {2, "LAB_3_B4", "LAB_3_B4"},
      {3, "Row_C", "Row C"},
      {4, "Col_5_2", "Column 5 2"},
      {5, "QEZ_Col", "QEZ Column"},
      {6, "HAJ_Row_D", "HAJ Row D"},
      {7, "HAJ_Col_7", "HAJ Column 7"},
      {8, "VastoLAB_B2", "VastoLAB B2"},
      {9, "VastoLAB_Row_C", "VastoLAB Row C"},
      {10, "VastoLAB_Col_4", "VastoLAB Column 4"},
      {11, "VastoLAB_Row_Half2_C", "VastoLAB Row Half2 C"},
      {12, "VastoLAB_Col_Half1_3", "VastoLAB Column Half1 3"},
      {13, "Pad_5", "Pad 5"},
      {14, "Pin_AB7", "Pin AB7"},
      {15, "IOC_X3Y4", "IOC X3Y4"},
      {16, "EC2_C5", "EC2_C5"},
      {17, "ECA1_A1", "ECA1_A1"},
      {18, "ECB4_D2", "ECB4_D2"},
      {19, "QEZ_B3", "QEZ_B3"},
      {20, "HAJ_B3", "HAJ_B3"},
      {21, "Section_2", "Section 2"},
      {22, "_ELA_3_probe", "_ELA 3 probe"},
      {23, "ELA_4", "ELA 4"},
      {24, "PLL_1", "PLL 1"},
      {25, "PLL_REFCLK_0", "PLL_REFCLK 0"},
      {26, "LVDSRX_2", "LVDSRX 2"},
      {27, "LVDSTX_X1_Y2_N3", "LVDSTX_X1_Y2_N3"},
      {28, "LVDS_PLLRX_1", "LVDS_PLLRX 1"},
      {29, "LVDS_PLLTX_2", "LVDS_PLLTX 2"},
      {31, "XIN_1_2_3", "XIN 1 2 3"},
      {32, "XOUT_4_5_6", "XOUT 4 5 6"},
      {33, "FENTAR", "FENTAR"},
      {34, "DPRAM", "DPRAM"},
      {35, "XCLK", "XCLK"},
      {36, "XDEDIO", "XDEDIO"},
      {37, "CUSTOM_REGION LAB_A1 LAB_C4", "Custom Region LAB_A1 LAB_C4"},
      {38, "Fast_Region_4", "Bottom Fast Region 2"},
      {39, "YANT_RX_3", "YANT_RX 3"},
      {40, "YANT_TX_1", "YANT_TX 1"},
      {41, "YANT_RXFIFO_2", "YANT_RXFIFO 2"},
      {42, "YANT_TXFIFO_5", "YANT_TXFIFO 5"},
      {43, "YANT_PLL_2", "YANT_PLL 2"},
      {44, "SEXP3", "SEXP3"},
      {45, "Any_VastoLAB_Row", "Any VastoLAB Row"},
      {46, "Any_VastoLAB_Col", "Any VastoLAB Column"},
      {47, "Any_Fast_Region", "Any Fast Region"},
      {48, "Any_Row", "Any Row"},
      {49, "Any_Col", "Any Column"},
      {85, "LCCOMB_X12_Y5_N3", "LCCOMB_X12_Y5_N3"},
      {86, "LCFF_X1_Y2_N0", "LCFF_X1_Y2_N0"},
      {87, "FF_X3_Y4_N5", "FF_X3_Y4_N5"},
      {88, "LABCELL_X6_Y7_N8", "LABCELL_X6_Y7_N8"},
      {89, "OSKUCELL_X9_Y10_N11", "OSKUCELL_X9_Y10_N11"},
      {106, "Anywhere_on_Device", "Anywhere on Device"},
  };
  // Coordinate kinds: _X{x}_Y{y}, or _X{x}_Y{y}_N{n}.
  const std::set<int> with_n = {53, 77, 79, 80, 82, 83, 84, 90};
  for (int k = 50; k <= 105; ++k) {
    // The table already holds these five kinds with coordinates of their own; without the skip
    // each would appear twice.
    if ((k >= 85 && k <= 89)) continue;
    VYR_STRING name;
    VYR_LOCATION_OPTION::type_to_string(name, static_cast<VYR_LOCATION_OPTION::LOCATION_TYPE>(k));
    // Kind 53 gets its name followed by _X10_Y20_N2, kind 50 its name followed by _X10_Y20. A kind
    // left out of with_n gets a sample without the N part.
    std::string text = std::string(name.c_str()) + (with_n.count(k) ? "_X10_Y20_N2" : "_X10_Y20");
    // Coordinate kinds read the same in both forms, so one text serves as asgn and ui.
    cases.push_back({k, text, text});
  }
  return cases;
}
