// The configuration record on arbitrary bytes (the first 77 input bytes are
// the record, missing bytes zero). A record without the signature gives
// nothing; one with it gives values in range and a path of at most 66
// characters without a zero byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvex::app;
    SetupRecord record{};
    std::memcpy(record.data(), data, size < record.size() ? size : record.size());
    const auto values = parseSetupRecord(record);
    const bool signed_ = std::memcmp(record.data(), kSetupSignature, 8) == 0;
    if (values.has_value() != signed_) std::abort();
    if (!values) return 0;
    if (values->port < 1 || values->port > 4) std::abort();
    if (values->printer != korvex::print::kEpson && values->printer != korvex::print::kLaserJet)
        std::abort();
    if (values->path.size() > kSetupPathMax) std::abort();
    if (values->path.find('\0') != std::string::npos) std::abort();
    return 0;
}
