/*
 * Wraps one libsamplerate converter, whose state carries over from one process() call to the next,
 * so a stream can be fed block by block until reset() starts another.
 */
#include "host/audio/resampler.h"

#include <samplerate.h>

#include <stdexcept>
#include <string>

namespace host {

void Resampler::Deleter::operator()(SRC_STATE_tag* state) const { src_delete(state); }

Resampler::Resampler() {
  int error = 0;
  state_.reset(src_new(SRC_SINC_FASTEST, 1, &error));
  if (!state_) throw std::runtime_error(std::string("resampler: ") + src_strerror(error));
}

Resampler::~Resampler() = default;

void Resampler::reset() { src_reset(state_.get()); }

Resampler::Result Resampler::process(const float* in, std::size_t inFrames, bool endOfInput, double ratio,
                                     float* out, std::size_t outFrames) {
  SRC_DATA data{};
  data.data_in = in;
  data.input_frames = static_cast<long>(inFrames);
  data.data_out = out;
  data.output_frames = static_cast<long>(outFrames);
  data.end_of_input = endOfInput ? 1 : 0;
  data.src_ratio = ratio;
  // On a conversion error the whole input counts as taken and nothing as generated, so the
  // caller's position still moves past the block.
  if (src_process(state_.get(), &data) != 0) return {inFrames, 0};
  return {static_cast<std::size_t>(data.input_frames_used), static_cast<std::size_t>(data.output_frames_gen)};
}

}  // namespace host
