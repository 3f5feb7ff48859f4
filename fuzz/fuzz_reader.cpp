// The map reader on arbitrary bytes: it must return a result, never crash,
// never read outside its data and never allocate beyond its budget; and the
// streaming parser, through a window small enough to cut every field, must
// give exactly what the reader gives.
#include "core/Print.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ReaderAgreement.h"
#include "mapdata/TKZMReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const kzm::PrintLineCapture quiet(kzm::PrintLineCapture::Drop);
    const std::string path = kzm::fuzz::ScratchFile(data, size, ".kzm");
    const kzm::Ref<kzm::TRespReadKZM> result = kzm::ReadKzmWithLimits(kzm::FromUtf8(path), kzm::fuzz::kFuzzLimits);
    if (!result->GetErrored() && !result->GetLevel())
        __builtin_trap();  // a successful read always gives a level
    if (kzm::fuzz::ReadAsText(path, kzm::fuzz::kFuzzLimits) !=
        kzm::fuzz::ParseAsText(path, kzm::kMinKzmWindowBytes, kzm::fuzz::kFuzzLimits))
        __builtin_trap();  // the two views of one read differ
    return 0;
}
