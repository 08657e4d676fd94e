// Fuzz target of the print-stream inspector: the input is a print stream,
// decoded and written out as the listing and the summary that tplxinspect
// prints. Seeds: tests/fuzz/corpus/tplx_stream_fuzz (the decoder tests'
// two-page stream with a record of every family, made again with
// TPLX_FUZZ_WRITE_SEEDS, and cut copies of it).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "sample_stream.h"
#include "stream_decoder.h"
#include "stream_format.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!fuzzseeds::Writing()) return 0;
  std::vector<uint8_t> sample = tplxtest::SampleStream();
  fuzzseeds::Write("sample_stream", sample);
  fuzzseeds::Write("sample_stream_cut", std::vector<uint8_t>(sample.begin(), sample.begin() + sample.size() / 2));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool secrets : {false, true}) {
    tplxstream::DecodeOptions decode;
    decode.show_secrets = secrets;
    const tplxstream::DecodedStream stream = tplxstream::DecodeStream(data, size, decode);
    std::ostringstream out;
    tplxstream::WriteListing(out, stream, tplxstream::FormatOptions{secrets, secrets});
    tplxstream::WriteSummary(out, stream);
  }
  return 0;
}
