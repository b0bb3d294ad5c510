// Makes one of the library's messages and posts it as a caller does.
#include <cstdio>
#include <memory>

#include "vyr_msgs_sys.h"

int main() {
  std::unique_ptr<MSG_E> msg(vyr_msg_duty_cycle_range("clk_main", 120));
  std::printf("message %d (%s):\n", msg->get_id(), msg->get_name().c_str());
  std::fflush(stdout);
  msg_post(*msg);
  return 0;
}
