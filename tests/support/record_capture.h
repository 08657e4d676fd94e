// Tests of the record stream and the record set: a PDEV made by hand (only
// its pool and the fields the stream and the emitters read), its stream
// bound to a capture write entry that keeps every write and can refuse or
// shorten one, and the captured bytes decoded with the inspector's decoder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gr64/device/memory_pool.h"
#include "gr64/device/pdev.h"
#include "gr64/device/record_stream.h"
#include "stream_decoder.h"

namespace records {

// What reached the output, write by write.
struct Capture {
  std::vector<BYTE> bytes;
  std::vector<DWORD> writes;
  int failWrite = -1;   // this write (0 = first) answers FALSE
  int shortWrite = -1;  // this write reports one byte less
};

// The write entry; the output handle is the Capture.
inline BOOL WINAPI CaptureWrite(HANDLE output, LPVOID bytes, DWORD count, LPDWORD written) {
  auto* capture = static_cast<Capture*>(output);
  int index = static_cast<int>(capture->writes.size());
  capture->writes.push_back(count);
  if (index == capture->failWrite) return FALSE;
  const auto* p = static_cast<const BYTE*>(bytes);
  capture->bytes.insert(capture->bytes.end(), p, p + count);
  *written = index == capture->shortWrite ? count - 1 : count;
  return TRUE;
}

// A PDEV with its pool and a reset stream, bound to the capture.
class StreamPdev {
 public:
  StreamPdev() : pdev_(std::make_unique<TplxPdev>()) {
    pdev_->pool = CreateMemoryPool();
    pdev_->openingSignature = kPdevSignature;
    pdev_->closingSignature = kPdevSignature;
    pdev_->resolution = 600;
    pdev_->stream.pdev = pdev_.get();
    ResetRecordStream(&pdev_->stream);
    Bind();
  }
  ~StreamPdev() { DestroyMemoryPool(pdev_->pool); }
  StreamPdev(const StreamPdev&) = delete;
  StreamPdev& operator=(const StreamPdev&) = delete;

  void Bind() {
    pdev_->stream.outputModule = reinterpret_cast<HMODULE>(uintptr_t{0x1000});
    pdev_->stream.output = &capture_;
    pdev_->stream.write = CaptureWrite;
  }
  void Unbind() {
    pdev_->stream.outputModule = nullptr;
    pdev_->stream.output = nullptr;
    pdev_->stream.write = nullptr;
  }

  TplxPdev* pdev() { return pdev_.get(); }
  RecordStream* stream() { return &pdev_->stream; }
  Capture& capture() { return capture_; }

 private:
  std::unique_ptr<TplxPdev> pdev_;
  Capture capture_;
};

inline tplxstream::DecodedStream Decode(const std::vector<BYTE>& bytes) {
  return tplxstream::DecodeStream(bytes.data(), bytes.size(), tplxstream::DecodeOptions{});
}

// The payload lengths of the stream's blocks of one type, in order.
inline std::vector<uint64_t> BlockLengths(const tplxstream::DecodedStream& decoded, uint8_t type) {
  std::vector<uint64_t> lengths;
  for (const tplxstream::Entry& e : decoded.entries) {
    if (e.kind == tplxstream::EntryKind::kBlock && e.code == type) lengths.push_back(e.length);
  }
  return lengths;
}

// The decoded records, in order.
inline std::vector<const tplxstream::Entry*> Records(const tplxstream::DecodedStream& decoded) {
  std::vector<const tplxstream::Entry*> records;
  for (const tplxstream::Entry& e : decoded.entries) {
    if (e.kind == tplxstream::EntryKind::kRecord) records.push_back(&e);
  }
  return records;
}

// The findings of the decoded records themselves. A stream of records
// without the page around them also gets the page's findings (no page
// start or end record, no page-end block), which these leave out.
inline size_t RecordIssues(const tplxstream::DecodedStream& decoded) {
  size_t issues = 0;
  for (const tplxstream::Entry* e : Records(decoded)) {
    for (const tplxstream::Issue& issue : e->issues) {
      bool pageFinding = issue.message.rfind("page at offset", 0) == 0 ||
                         issue.message.rfind("the stream ends inside a page", 0) == 0;
      if (!pageFinding) ++issues;
    }
  }
  return issues;
}

}  // namespace records
