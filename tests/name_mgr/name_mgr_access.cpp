/*
 * Tries the current-vector mutex from a second thread, because the owner of a recursive mutex can
 * always relock it.
 */
#include "name_mgr_access.h"

#include <future>

bool vector_mutex_free_for_others() {
  return std::async(std::launch::async,
                    [] {
                      if (!vyr_curr_vector_mutex.try_lock()) return false;
                      vyr_curr_vector_mutex.unlock();
                      return true;
                    })
      .get();
}
