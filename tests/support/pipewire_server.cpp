/*
 * Runs a PipeWire graph of its own in child processes and records what its sink plays. The server
 * redirects the environment first, then starts the session bus, the daemon and the session manager
 * in turn, polling for each to be ready before the next step. Children and shell checks inherit
 * that environment, which is put back only at destruction. The recording is an ordinary client
 * that finds the daemon the same way, so it has to be created while the server is up. Its
 * callbacks gather samples on a loop thread, and readers get a copy under a mutex.
 */
#include "support/pipewire_server.h"

#include <fcntl.h>
#include <pipewire/pipewire.h>
#include <signal.h>
#include <spa/param/audio/format-utils.h>
#include <spa/pod/builder.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/temp_path.h"

// Handed to each spawned program, so changes made with setenv before the spawn reach it.
extern char** environ;

namespace testing_support {
namespace {

using namespace std::chrono_literals;

// The daemon without a sound card: a null sink that a dummy driver paces in real time. The
// smallest quantum lies below what a client asks, so a client's own request decides its quantum.
constexpr const char* kDaemonConfig = R"(
context.properties = {
    core.daemon = true
    core.name = pipewire-0
    default.clock.rate = 48000
    default.clock.min-quantum = 16
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-rt flags = [ ifexists nofail ] }
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-device-factory }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-client-device }
    { name = libpipewire-module-access }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
    { name = libpipewire-module-session-manager }
]
context.objects = [
    { factory = adapter
        args = {
            factory.name = support.null-audio-sink
            node.name = "klopftest"
            media.class = Audio/Sink
            audio.position = [ MONO ]
            audio.rate = 48000
            object.linger = true
            monitor.channel-volumes = true
        }
    }
    { factory = spa-node-factory
        args = {
            factory.name = support.node.driver
            node.name = Dummy-Driver
            node.group = pipewire.dummy
            priority.driver = 20000
        }
    }
]
)";

// All must be found before anything is started; `wpctl` serves only the readiness check.
constexpr const char* kPrograms[] = {"pipewire", "wireplumber", "wpctl", "dbus-daemon"};

// Searches the directories of PATH for an executable file, without running it; two usual
// directories stand in when PATH is unset.
bool installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace

// Each failed step returns early with `answers_` still false. Programs started up to then stay in
// `processes_`, so the destructor ends them.
PipeWireServer::PipeWireServer() : dir_(uniqueTempPath("pipewire_runtime")) {
  for (const char* program : kPrograms) {
    if (!installed(program)) missing_ += (missing_.empty() ? "" : ", ") + std::string(program);
  }
  // Nothing has been created or changed yet, so the destructor has neither an environment nor a
  // directory to restore or remove.
  if (!missing_.empty()) return;
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // daemon reads it.
  std::ofstream(dir_ + "/daemon.conf") << kDaemonConfig;
  const std::string bus = "unix:path=" + dir_ + "/bus";
  const std::pair<const char*, std::string> environment[] = {
      {"XDG_RUNTIME_DIR", dir_},           {"PIPEWIRE_RUNTIME_DIR", dir_},  {"XDG_CONFIG_HOME", dir_ + "/config"},
      {"XDG_STATE_HOME", dir_ + "/state"}, {"DBUS_SESSION_BUS_ADDRESS", bus}, {"PIPEWIRE_REMOTE", ""},
  };
  // This has to come before the first spawn, because a child keeps the environment it was started
  // with.
  for (const auto& [name, value] : environment) {
    const char* old = std::getenv(name);
    // The marker tells a variable that was unset from one that was set but empty, so that each is
    // restored as it was.
    savedEnvironment_.emplace_back(name, old ? old : "\x01");
    if (value.empty()) {
      ::unsetenv(name);
    } else {
      ::setenv(name, value.c_str(), 1);
    }
  }
  // With `--nofork` the bus stays in the spawned process, so the recorded pid is the one to signal
  // and wait for. Its socket appearing in the directory marks it as ready.
  if (spawn({"dbus-daemon", "--session", "--address=" + bus, "--nofork", "--nopidfile"}, "bus.log") < 0 ||
      !waitFor("test -S '" + dir_ + "/bus'", 5s)) {
    ADD_FAILURE() << "the private session bus did not start" << logTail();
    return;
  }
  daemon_ = spawn({"pipewire", "-c", dir_ + "/daemon.conf"}, "daemon.log");
  if (daemon_ < 0 || !waitFor("test -S '" + dir_ + "/pipewire-0'", 5s)) {
    ADD_FAILURE() << "the private PipeWire daemon did not start" << logTail();
    return;
  }
  // The session manager is ready once it has chosen the null sink as the default output.
  if (spawn({"wireplumber"}, "session.log") < 0 || !waitFor("wpctl inspect @DEFAULT_AUDIO_SINK@", 10s)) {
    ADD_FAILURE() << "WirePlumber did not take the private daemon's null sink" << logTail();
    return;
  }
  answers_ = true;
}

// Continues a paused daemon first: a stopped process does not act on SIGTERM, and waiting for it
// would hang. The programs then end in reverse order of their start, so the bus outlasts its
// users. The environment is restored afterwards.
PipeWireServer::~PipeWireServer() {
  resume();
  for (auto process = processes_.rbegin(); process != processes_.rend(); ++process) {
    ::kill(*process, SIGTERM);
    ::waitpid(*process, nullptr, 0);
  }
  for (const auto& [name, value] : savedEnvironment_) {
    if (value == "\x01") {
      ::unsetenv(name.c_str());
    } else {
      ::setenv(name.c_str(), value.c_str(), 1);
    }
  }
  std::error_code ignored;
  if (missing_.empty()) std::filesystem::remove_all(dir_, ignored);
}

pid_t PipeWireServer::spawn(const std::vector<std::string>& args, const std::string& log) {
  // A copy, since argv needs writable strings. The pointers stay valid because `words` is not
  // changed after they are taken.
  std::vector<std::string> words = args;
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string logPath = dir_ + "/" + log;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  // Output is appended to a log that only this user can read, and stderr joins it through the
  // duplicate below. logTail() quotes these files when a start fails.
  posix_spawn_file_actions_addopen(&files, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = -1;
  // Returns an error number directly instead of setting errno, and searches PATH for the program.
  const int failed = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (failed != 0) return -1;
  processes_.push_back(pid);
  return pid;
}

// Tries the check at least once, then about every 20 ms plus the time the check takes. The limit
// is examined only between tries, so a slow check can overrun it.
bool PipeWireServer::waitFor(const std::string& check, std::chrono::milliseconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!run(check)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Goes through the shell with the current environment, which is how the tools find the private
// daemon. A non-zero exit, a missing command and a failure to start the shell all count as false.
bool PipeWireServer::run(const std::string& command) const {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string PipeWireServer::logTail() const {
  std::string tail;
  for (const char* log : {"bus.log", "daemon.log", "session.log"}) {
    std::ifstream in(dir_ + "/" + log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    // Keeps at most the last 2000 characters of each log: one of 5000 is quoted from offset 3000.
    // A log that is missing or empty adds nothing.
    if (!all.empty()) tail += "\n" + std::string(log) + ":\n" + all.substr(all.size() > 2000 ? all.size() - 2000 : 0);
  }
  return tail;
}

void PipeWireServer::pause() {
  // The check matters because kill() with pid -1 would signal every process this user may signal.
  if (daemon_ > 0) ::kill(daemon_, SIGSTOP);
}

void PipeWireServer::resume() {
  if (daemon_ > 0) ::kill(daemon_, SIGCONT);
}

// A capture stream on the null sink's monitor, served on a thread loop of its own.
struct PipeWireMonitorRecording::Stream {
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_stream* stream = nullptr;
  spa_hook listener{};
  // Guards `samples` alone; `state` is protected by the thread loop's lock.
  mutable std::mutex mutex;
  std::vector<float> samples;
  pw_stream_state state = PW_STREAM_STATE_UNCONNECTED;

  // Runs on the loop's thread with its lock held, and wakes the constructor, which waits for the
  // stream to start or fail.
  static void onState(void* self, pw_stream_state, pw_stream_state state, const char*) {
    auto* me = static_cast<Stream*>(self);
    me->state = state;
    pw_thread_loop_signal(me->loop, false);
  }
  static void onProcess(void* self) {
    auto* me = static_cast<Stream*>(self);
    pw_buffer* buffer = pw_stream_dequeue_buffer(me->stream);
    if (buffer == nullptr) return;
    const spa_data& data = buffer->buffer->datas[0];
    if (data.data != nullptr && data.chunk != nullptr) {
      // Offset and size are in bytes, so a chunk of 4096 bytes holds 1024 samples.
      const auto* first = reinterpret_cast<const float*>(static_cast<const char*>(data.data) + data.chunk->offset);
      // The stream is connected without PW_STREAM_FLAG_RT_PROCESS, so this callback runs on the
      // loop's thread, and taking a lock or growing the vector here does not block the real-time
      // thread.
      std::lock_guard<std::mutex> lock(me->mutex);
      me->samples.insert(me->samples.end(), first, first + data.chunk->size / sizeof(float));
    }
    // The buffer goes back even when it held no data; otherwise the stream would run out of
    // buffers.
    pw_stream_queue_buffer(me->stream, buffer);
  }
};

PipeWireMonitorRecording::PipeWireMonitorRecording() : stream_(std::make_unique<Stream>()) {
  pw_init(nullptr, nullptr);
  Stream& s = *stream_;
  s.loop = pw_thread_loop_new("test-recording", nullptr);
  s.context = pw_context_new(pw_thread_loop_get_loop(s.loop), nullptr, 0);
  pw_thread_loop_start(s.loop);
  // Once the loop runs, its objects may be touched from this thread only under its lock.
  pw_thread_loop_lock(s.loop);
  s.core = pw_context_connect(s.context, nullptr, 0);
  if (s.core == nullptr) {
    pw_thread_loop_unlock(s.loop);
    ADD_FAILURE() << "the recording reaches no PipeWire daemon";
    return;
  }
  // A quantum of its own above the sink's, so that the sink's request decides the graph's.
  s.stream = pw_stream_new(s.core, "monitor",
                           pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture",
                                             PW_KEY_STREAM_CAPTURE_SINK, "true", PW_KEY_TARGET_OBJECT,
                                             PipeWireServer::kSinkName, PW_KEY_NODE_LATENCY, "1024/48000", nullptr));
  // Static because the listener keeps a pointer to this table rather than a copy.
  static const pw_stream_events events = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = &Stream::onState;
    e.process = &Stream::onProcess;
    return e;
  }();
  pw_stream_add_listener(s.stream, &s.listener, &events, &s);
  // The format description is built inside this array, so it has to last until the connect call
  // has taken it.
  std::uint8_t bytes[256];
  spa_pod_builder builder{};
  spa_pod_builder_init(&builder, bytes, sizeof bytes);
  spa_audio_info_raw format{};
  format.format = SPA_AUDIO_FORMAT_F32;
  format.rate = 48000;
  format.channels = 1;
  format.position[0] = SPA_AUDIO_CHANNEL_MONO;
  const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &format)};
  pw_stream_connect(s.stream, PW_DIRECTION_INPUT, PW_ID_ANY,
                    static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
  timespec until{};
  // An absolute deadline five seconds ahead, so intermediate state changes that wake the wait do
  // not extend it.
  pw_thread_loop_get_time(s.loop, &until, 5'000'000'000);
  while (s.state != PW_STREAM_STATE_STREAMING && s.state != PW_STREAM_STATE_ERROR) {
    // Waiting releases the loop's lock, which lets onState run and change the state tested above.
    if (pw_thread_loop_timed_wait_full(s.loop, &until) != 0) break;
  }
  const bool streaming = s.state == PW_STREAM_STATE_STREAMING;
  pw_thread_loop_unlock(s.loop);
  if (!streaming) ADD_FAILURE() << "the recording of the null sink's monitor did not start";
}

// Stream and connection are taken down under the lock, and either may be null after a failed
// start. The lock has to be released before the stop, which joins the loop's thread. The context
// goes only when that thread no longer runs.
PipeWireMonitorRecording::~PipeWireMonitorRecording() {
  Stream& s = *stream_;
  pw_thread_loop_lock(s.loop);
  if (s.stream != nullptr) pw_stream_destroy(s.stream);
  if (s.core != nullptr) pw_core_disconnect(s.core);
  pw_thread_loop_unlock(s.loop);
  pw_thread_loop_stop(s.loop);
  pw_context_destroy(s.context);
  pw_thread_loop_destroy(s.loop);
}

// Returns a copy, so the caller can examine it while recording goes on.
std::vector<float> PipeWireMonitorRecording::samples() const {
  std::lock_guard<std::mutex> lock(stream_->mutex);
  return stream_->samples;
}

}  // namespace testing_support
