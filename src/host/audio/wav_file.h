#pragma once
// A 16-bit mono PCM WAV file at the mixer's rate, streamed to the disk as it goes. The header
// is brought up to date after every second of sound and when the file is closed, and on any
// ending signal through the output finishers, so even a killed program leaves a playable file.
// A failed write (full disk, file size limit, the format's 4 GB) ends the file where it stands:
// what was written stays, with a header that says so, and error() tells why.
//
// An output that is no regular file (a pipe, standard output, a device) is streamed: the
// header goes first with the largest sizes ("up to the end", as WAV on a pipe is written), the
// samples follow in order, and nothing is written twice.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/process/file_descriptor.h"
#include "host/process/output_finishers.h"

namespace host {

class WavFile : public OutputFinisher {
 public:
  // Creates the file at `path`; nullptr with the reason ("cannot create PATH: ...") in `error`.
  static std::unique_ptr<WavFile> create(const std::string& path, int sampleRate, std::string& error);
  // Writes to the open `fd`, which it takes over; `name` names it in errors. nullptr with the
  // reason when the header cannot be written.
  static std::unique_ptr<WavFile> create(FileDescriptor fd, std::string name, int sampleRate, std::string& error);
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // False once a write has failed; the file is closed then and takes nothing more.
  bool write(const float* samples, std::size_t frames);
  // Completes the header and closes the file; false when that failed.
  bool close();
  // Why the file failed ("cannot write PATH: ..."); empty while it is fine.
  const std::string& error() const { return error_; }

  void finishNow() noexcept override;

 private:
  WavFile(FileDescriptor fd, std::string name, int sampleRate);
  bool writeHeader(std::uint32_t dataBytes);
  bool put(const void* bytes, std::size_t length, off_t at) const;
  void fail(const std::string& why);

  std::string path_;
  int sampleRate_;
  bool streamed_;
  FileDescriptor fd_;
  std::uint32_t dataBytes_ = 0;
  std::uint32_t headerBytes_ = 0;  // the data size the header on the disk gives
  std::string error_;
};

}  // namespace host
