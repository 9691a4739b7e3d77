// The access record the local collector receives: read back or refused with a reason.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "publisher/TidemarkAccessData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Prepare();
  std::string why;
  const auto record = Larkspur::AccessData::FromJson(fuzz::Text(data, size), why);
  // A record read back must write the same record again.
  if (record) {
    std::string again;
    const auto back = Larkspur::AccessData::FromJson(record->ToJson(), again);
    if (!back || back->ToJson() != record->ToJson()) __builtin_trap();
  }
  return 0;
}
