#pragma once
// Creative Voice Files (VOC): a 26-byte header, then data blocks of a type byte, three length
// bytes and a body. A voice takes the samples of the file's last sound block; blocks the
// program cannot play are named on the text screen and skipped.

#include <string_view>

#include "sound/voice_record.h"

// Fills the voice from the file. A file that cannot be opened, is packed or ends inside its
// header or a block's fixed fields ends the program (FatalError).
void ReadVocFile(VoiceRecord& voice, std::string_view name);
