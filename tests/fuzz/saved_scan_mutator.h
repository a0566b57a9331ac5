#pragma once

#include <cstddef>
#include <cstdint>

// A libFuzzer mutator for saved-scan documents. Random bytes break a JSON document almost
// every time, so most mutations are made on the parsed document and written back as JSON:
// a field of a record, a record added, repeated, moved or removed, a label, the range, the
// date, each given a value of the type the format reads. A few give a value of the wrong type
// or mutate the bytes as libFuzzer does, so the decoder's faults stay in reach; few, since
// libFuzzer stacks several mutations on one input and one broken document stays broken (the
// byte-level saved_scan harness is the one that explores the decoder's faults).
namespace quarry::fuzz {

// LLVMFuzzerCustomMutator's contract: mutates `data` (of `size` bytes, room for `maxSize`) in
// place and returns its new size.
std::size_t mutateSavedScan(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                            unsigned seed);

} // namespace quarry::fuzz
