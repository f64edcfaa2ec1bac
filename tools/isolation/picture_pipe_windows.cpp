/*
 * Windows side of the bulk pipes. The pipes are made inheritable, then the host's two ends are
 * made private, and the worker's two ends are passed by handle value, which an inherited handle
 * keeps in the child. Reads and writes go in pieces of at most 1 MB and wait inside ReadFile or
 * WriteFile, so the stop flag is looked at only between pieces.
 */
#include <windows.h>

#include <cstdlib>

#include "tools/isolation/picture_pipe.h"

namespace ffgl_host {

namespace {

constexpr DWORD kPipeBytes = 1 << 20;
// One call moves at most 1 MB, so a size_t beyond DWORD's range is never cut short by the cast; an
// 8 MB frame takes eight writes.
constexpr DWORD kLargestPiece = 1 << 20;

HANDLE asHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

}  // namespace

// Anonymous pipes have no waiting with a time limit; none is needed, as every
// process of the plugin is in the worker's job, and ending the job breaks the pipe
// under a read or write that waits.
bool BulkEnd::write(const void* data, std::size_t size, const std::atomic<bool>* stop) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0 && handle_ != kNone && !(stop && stop->load())) {
    DWORD written = 0;
    const DWORD piece = static_cast<DWORD>(size < kLargestPiece ? size : kLargestPiece);
    // A failed call, or one that moved no bytes, ends the write with false and the rest unsent.
    if (!WriteFile(asHandle(handle_), bytes, piece, &written, nullptr) || written == 0) return false;
    bytes += written;
    size -= written;
  }
  return size == 0;
}

bool BulkEnd::read(void* data, std::size_t size, const std::atomic<bool>* stop) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0 && handle_ != kNone && !(stop && stop->load())) {
    DWORD got = 0;
    const DWORD piece = static_cast<DWORD>(size < kLargestPiece ? size : kLargestPiece);
    if (!ReadFile(asHandle(handle_), bytes, piece, &got, nullptr) || got == 0) return false;
    bytes += got;
    size -= got;
  }
  return size == 0;
}

void BulkEnd::close() {
  if (handle_ != kNone) CloseHandle(asHandle(handle_));
  handle_ = kNone;
}

bool PicturePipes::open(std::string& error) {
  // With bInheritHandle TRUE every pipe is made with both ends inheritable; 1 MB is the buffer
  // size asked of CreatePipe.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE toRead = nullptr, toWrite = nullptr, fromRead = nullptr, fromWrite = nullptr;
  if (!CreatePipe(&toRead, &toWrite, &inherit, kPipeBytes)) {
    error = "no pipe for pictures (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  if (!CreatePipe(&fromRead, &fromWrite, &inherit, kPipeBytes)) {
    error = "no pipe for pictures (error " + std::to_string(GetLastError()) + ")";
    // The first pipe is closed again, so a failure leaves no handle open.
    CloseHandle(toRead);
    CloseHandle(toWrite);
    return false;
  }
  // Only the worker's ends go to the worker.
  SetHandleInformation(toWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(fromRead, HANDLE_FLAG_INHERIT, 0);
  toWorker_ = BulkEnd(reinterpret_cast<std::intptr_t>(toWrite));
  fromWorker_ = BulkEnd(reinterpret_cast<std::intptr_t>(fromRead));
  workerReads_ = BulkEnd(reinterpret_cast<std::intptr_t>(toRead));
  workerWrites_ = BulkEnd(reinterpret_cast<std::intptr_t>(fromWrite));
  // The raw handle values, held apart from the owning ends, so they stay known after those ends
  // are closed.
  workerReadsId_ = reinterpret_cast<std::intptr_t>(toRead);
  workerWritesId_ = reinterpret_cast<std::intptr_t>(fromWrite);
  return true;
}

bool adoptPicturePipes(const std::string& toWorkerWord, const std::string& fromWorkerWord, BulkEnd& fromHost,
                       BulkEnd& toHost) {
  const auto reads = static_cast<std::intptr_t>(std::strtoll(toWorkerWord.c_str(), nullptr, 10));
  const auto writes = static_cast<std::intptr_t>(std::strtoll(fromWorkerWord.c_str(), nullptr, 10));
  // strtoll gives 0 for a word that is no number, and GetFileType refuses a value that is no pipe
  // here, so a wrong word fails adoption instead of taking a stray handle.
  if (reads <= 0 || writes <= 0 || GetFileType(asHandle(reads)) != FILE_TYPE_PIPE ||
      GetFileType(asHandle(writes)) != FILE_TYPE_PIPE) {
    return false;
  }
  // Not for the processes the plugin starts.
  SetHandleInformation(asHandle(reads), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(asHandle(writes), HANDLE_FLAG_INHERIT, 0);
  fromHost = BulkEnd(reads);
  toHost = BulkEnd(writes);
  return true;
}

}  // namespace ffgl_host
