// A generated settings file of many assignments of every shape, for tests and benchmarks.
#pragma once

#include <cstdio>
#include <string>

// Text of a settings file with `lines` lines after the header: assignments with targets,
// point-to-point pairs, entities, section ids, arguments, free-form parameters, quoted
// values, comments and blank lines. Every line is well formed and every key distinct.
inline std::string asgn_generate_settings(int lines) {
  std::string out = "vyrset 1\n";
  out.reserve(static_cast<size_t>(lines) * 56 + 16);
  char buf[256];
  for (int i = 0; i < lines; ++i) {
    switch (i % 10) {
      case 0: std::snprintf(buf, sizeof(buf), "# block %d\n", i / 10); break;
      case 1:
        std::snprintf(buf, sizeof(buf), "fanout_cap = %d to=top|core_%d|reg[%d]\n", i % 97, i / 100,
                      i % 100);
        break;
      case 2:
        std::snprintf(buf, sizeof(buf), "link_delay = \"%d.%d ns\" from=top|a_%d to=top|b_%d\n",
                      i % 9, i % 7, i, i);
        break;
      case 3:
        std::snprintf(buf, sizeof(buf), "keep_register = %s to=top|u%d entity=ent_%d\n",
                      i % 2 ? "on" : "off", i, i % 13);
        break;
      case 4:
        std::snprintf(buf, sizeof(buf), "clock_period = \"%d MHz\" section=clk_%d\n", 50 + i % 400,
                      i);
        break;
      case 5:
        std::snprintf(buf, sizeof(buf),
                      "param WIDTH_%d = \"ud\\\"%d\\\"\" as=hdl_param_t10 entity=ent_%d\n", i,
                      i % 64, i % 13);
        break;
      case 6:
        std::snprintf(buf, sizeof(buf), "pin_site = PIN_%c%d to=top|io_%d arg.tag=t%d\n",
                      'A' + i % 20, i % 50, i, i % 5);
        break;
      case 7:
        std::snprintf(buf, sizeof(buf), "hdl_source_vhdl = rtl/unit_%d.vhd arg.library=lib_%d\n", i,
                      i % 4);
        break;
      case 8:
        std::snprintf(buf, sizeof(buf), "net_alias = \"alias \\\"%d\\\"\" to=\"top|n %d\"\n", i, i);
        break;
      default:
        std::snprintf(buf, sizeof(buf), "%s", i % 20 == 9 ? "\n" : "opt_effort = high to=top|x_");
        out += buf;
        if (i % 20 != 9) out += std::to_string(i) + "\n";
        continue;
    }
    out += buf;
  }
  return out;
}
