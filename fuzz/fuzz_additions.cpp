// The reader of a map's additions on arbitrary bytes: it must refuse with a
// reason or read, never crash, never read outside its bytes and never
// allocate beyond what they can hold; what it reads must write back to bytes
// that read the same.
#include "fuzz/FuzzSupport.h"
#include "mapdata/KzmAdditions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto read = kzm::DecodeKzmAdditions({data, size});
    if (!read || !read->Failure.empty())
        return 0;
    const std::vector<std::uint8_t> again = kzm::EncodeKzmAdditions(read->Additions);
    const auto reread = kzm::DecodeKzmAdditions(again);
    if (!read->Additions.Empty() &&
        (!reread || !reread->Failure.empty() || kzm::EncodeKzmAdditions(reread->Additions) != again))
        __builtin_trap();  // what was read does not write back the same
    return 0;
}
