// The smallest native PipeWire client that answers a key with a sound: the yardstick for the
// program's key-to-sound latency on a PipeWire daemon. A playback stream like the program's
// (48 kHz mono float, node.latency 128/48000, the real-time configuration, the process callback
// on the data thread) starts a click at the first sample of the first cycle after a key
// arrives on the terminal. Run it where the program would run (key-to-sound runs a directory's
// ./klopf: bench/pipewire_key_to_sound puts it there); M-x or q ends it.

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <spa/pod/builder.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kRate = 48000;
constexpr int kClickFrames = kRate / 40;  // 25 ms
constexpr int kHalfWave = 24;             // a 1 kHz square wave: full level from the first sample

struct Click {
  pw_stream* stream = nullptr;
  std::atomic<unsigned> asked{0};  // keys so far (terminal thread)
  unsigned served = 0;             // clicks started (data thread)
  int at = kClickFrames;           // frame of the sounding click (data thread)
};

float clickSample(int frame) {
  const float level = 0.8f * std::exp(-static_cast<float>(frame) / (kClickFrames / 4.0f));
  return (frame / kHalfWave) % 2 == 0 ? level : -level;
}

void process(void* data) {
  auto* click = static_cast<Click*>(data);
  pw_buffer* buffer = pw_stream_dequeue_buffer(click->stream);
  if (buffer == nullptr) return;
  spa_data& out = buffer->buffer->datas[0];
  auto* samples = static_cast<float*>(out.data);
  if (samples != nullptr) {
    std::size_t frames = out.maxsize / sizeof(float);
    if (buffer->requested > 0) frames = std::min<std::size_t>(frames, buffer->requested);
    const unsigned asked = click->asked.load(std::memory_order_acquire);
    if (asked != click->served) {
      click->served = asked;
      click->at = 0;
    }
    for (std::size_t i = 0; i < frames; ++i) samples[i] = click->at < kClickFrames ? clickSample(click->at++) : 0.0f;
    out.chunk->offset = 0;
    out.chunk->stride = sizeof(float);
    out.chunk->size = static_cast<std::uint32_t>(frames * sizeof(float));
  }
  pw_stream_queue_buffer(click->stream, buffer);
}

}  // namespace

int main() {
  pw_init(nullptr, nullptr);
  pw_thread_loop* loop = pw_thread_loop_new("click", nullptr);
  pw_context* context = pw_context_new(pw_thread_loop_get_loop(loop),
                                       pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
  Click click;
  static const pw_stream_events events = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.process = &process;
    return e;
  }();
  pw_thread_loop_start(loop);
  pw_thread_loop_lock(loop);
  pw_core* core = pw_context_connect(context, nullptr, 0);
  if (core == nullptr) {
    pw_thread_loop_unlock(loop);
    std::fprintf(stderr, "pipewire_click: no PipeWire daemon\n");
    return 1;
  }
  click.stream = pw_stream_new(core, "click",
                               pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
                                                 PW_KEY_MEDIA_ROLE, "Production", PW_KEY_NODE_NAME, "klopf-click",
                                                 PW_KEY_NODE_LATENCY, "128/48000", nullptr));
  spa_hook listener{};
  pw_stream_add_listener(click.stream, &listener, &events, &click);
  std::uint8_t bytes[256];
  spa_pod_builder builder{};
  spa_pod_builder_init(&builder, bytes, sizeof bytes);
  spa_audio_info_raw format{};
  format.format = SPA_AUDIO_FORMAT_F32;
  format.rate = kRate;
  format.channels = 1;
  format.position[0] = SPA_AUDIO_CHANNEL_MONO;
  const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &format)};
  pw_stream_connect(click.stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                    static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                 PW_STREAM_FLAG_RT_PROCESS),
                    params, 1);
  pw_thread_loop_unlock(loop);

  termios saved{};
  const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  char keys[64];
  for (ssize_t got; (got = read(STDIN_FILENO, keys, sizeof keys)) > 0;) {
    if (keys[0] == 'q' || (got >= 2 && keys[0] == '\x1b' && keys[1] == 'x')) break;
    click.asked.fetch_add(1, std::memory_order_release);
  }
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);

  pw_thread_loop_lock(loop);
  pw_stream_destroy(click.stream);
  pw_core_disconnect(core);
  pw_thread_loop_unlock(loop);
  pw_thread_loop_stop(loop);
  pw_context_destroy(context);
  pw_thread_loop_destroy(loop);
  return 0;
}
