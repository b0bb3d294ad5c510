// The value headers compile on their own, with the archive layer only declared: a header
// that pulled in the layer would make its classes complete here and fail the build.
#include "vyr_gen_enum_flag.h"
#include "vyr_hpath_sys.h"

#include <type_traits>

namespace {

template <class T, class = void>
struct is_complete : std::false_type {};
template <class T>
struct is_complete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};

static_assert(!is_complete<VLT_BASE_SEGMENT>::value, "a value header includes lodepersist.h");
static_assert(!is_complete<VLT_THUNK_INFO>::value, "a value header includes lodepersist.h");
static_assert(!is_complete<VLT_VYR_SEG_BASE>::value, "a value header includes vyr_vlt_sys.h");

}  // namespace
