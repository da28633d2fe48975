/*
 * Replaces ALSA's process-wide error handler with one that drops each message and its arguments.
 */
#include "host/alsa/alsa_library_errors.h"

#include <alsa/asoundlib.h>

namespace host {
namespace {

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quietAlsaLibraryErrors() { snd_lib_error_set_handler(&ignoreAlsaError); }

}  // namespace host
