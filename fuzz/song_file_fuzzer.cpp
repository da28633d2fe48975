// The song file reader on a file the user brought: loaded into the song, then turned into the
// editor's texts as editing the song does.

#include <cstdint>

#include "fuzz_support.h"
#include "songs/song_file.h"
#include "songs/song_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Prepare();
  const std::string song = fuzz::WriteInputFile("SONG.SNG", data, size);
  LoadSongFile(song);
  for (const SongRow& row : SongTable) {
    if (row.Bar.size() > 3) __builtin_trap();
  }
  FillSongEditFields();
  if (SongLength() > kSongRows) __builtin_trap();
  return 0;
}
