// SPDX-License-Identifier: GPL-3.0-or-later
// The miss sound on Linux: files decoded with libsndfile, played through PulseAudio.
#include "soundbackend.h"
#include "appinfo.h"

#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>
#include <sndfile.h>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

namespace {

// A decoded sound: interleaved native-endian 16-bit samples.
struct Clip {
    std::uint32_t rate = 0;
    int channels = 0;
    std::vector<short> samples;
};

// Sounds are cut after this many samples (32 MiB, about three minutes of
// 44.1 kHz stereo) so that no file can make us hold an unbounded buffer.
constexpr std::size_t maxSamples = std::size_t{1} << 24;

// The longest a miss holds the window, whatever the file: its sound is
// decoded no further and cut off there, waits for the server included.
constexpr std::chrono::seconds maxHold{3};

constexpr int maxChannels = static_cast<int>(PA_CHANNELS_MAX);

// Identifies the file a cached clip came from, so an edited file is decoded again.
struct FileKey {
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileKey& o) const
    {
        return path == o.path && device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// The last decoded file (a game plays one sound over and over). Only the
// lookups are locked, never the playback.
struct State {
    std::mutex mutex;
    FileKey cachedKey;
    std::shared_ptr<const Clip> cachedClip;
};

State& state()
{
    static State s;
    return s;
}

// The longest a play waits beyond the sound's own length: for the server
// to answer, to start playing and to report the end. A stalled or vanished
// server costs no more than this.
constexpr auto margin = std::chrono::seconds(1);

// How often a wait looks at SoundBackend::interrupted(); a signal may land on
// another thread, so the poll is not relied on to wake up by itself.
constexpr int checkEveryUsec = 20'000;

// One clip's trip through the server: connect, write it all, drain. The
// callbacks of libpulse's own loop move it on; run() drives that loop with a
// deadline, where the simple API would wait without one.
class Playback {
public:
    explicit Playback(const Clip& clip, const pa_sample_spec& format)
        : m_clip(clip), m_format(format)
    {
    }

    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    ~Playback()
    {
        // Nothing here waits for the server: the connection just closes, and
        // the server drops a stream that was cut short.
        if (m_stream) {
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_set_write_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop)
            pa_mainloop_free(m_loop);
    }

    // Returns when the server has played the clip, when it fails, at the
    // deadline (its length and the margin, at most maxHold), or soon after
    // an interrupt.
    void run()
    {
        using Clock = std::chrono::steady_clock;
        const auto length = std::chrono::microseconds(pa_bytes_to_usec(bytes(), &m_format));
        const auto deadline = Clock::now() + std::min<std::chrono::microseconds>(length + margin, maxHold);

        m_loop = pa_mainloop_new();
        if (!m_loop)
            return;
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), QUIMBEL_NAME);
        if (!m_context)
            return;
        pa_context_set_state_callback(m_context, &Playback::contextChanged, this);
        // No autospawn: starting a server would wait on it outside our loop.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return;

        while (!m_done && !SoundBackend::interrupted()) {
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return;
            const auto wait = std::min<std::chrono::microseconds::rep>(left.count(), checkEveryUsec);
            if (pa_mainloop_prepare(m_loop, static_cast<int>(wait)) < 0 || pa_mainloop_poll(m_loop) < 0
                || pa_mainloop_dispatch(m_loop) < 0)
                return;
        }
    }

private:
    std::size_t bytes() const { return m_clip.samples.size() * sizeof(short); }

    static void contextChanged(pa_context* context, void* self)
    {
        auto* p = static_cast<Playback*>(self);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            p->openStream();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            p->m_done = true;
            break;
        default:
            break;
        }
    }

    void openStream()
    {
        m_stream = pa_stream_new(m_context, "miss", &m_format, nullptr);
        if (!m_stream) {
            m_done = true;
            return;
        }
        pa_stream_set_state_callback(m_stream, &Playback::streamChanged, this);
        pa_stream_set_write_callback(m_stream, &Playback::writable, this);

        // A small target length keeps the drain close to the sound's real end;
        // the server's default buffer can add seconds on an idle sink.
        pa_buffer_attr attr;
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(50 * PA_USEC_PER_MSEC, &m_format));
        attr.prebuf = static_cast<std::uint32_t>(-1);
        attr.minreq = static_cast<std::uint32_t>(-1);
        attr.fragsize = static_cast<std::uint32_t>(-1);
        if (pa_stream_connect_playback(m_stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0)
            m_done = true;
    }

    static void streamChanged(pa_stream* stream, void* self)
    {
        auto* p = static_cast<Playback*>(self);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            p->feed();
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            p->m_done = true;
            break;
        default:
            break;
        }
    }

    static void writable(pa_stream*, std::size_t, void* self) { static_cast<Playback*>(self)->feed(); }

    // Writes as much of the clip as the server asks for; once all is written,
    // asks to be told when it has been played.
    void feed()
    {
        if (m_draining || pa_stream_get_state(m_stream) != PA_STREAM_READY)
            return;
        const auto* data = reinterpret_cast<const char*>(m_clip.samples.data());
        while (m_written < bytes()) {
            const std::size_t room = pa_stream_writable_size(m_stream);
            if (room == 0 || room == static_cast<std::size_t>(-1))
                return;
            const std::size_t n = std::min(room, bytes() - m_written);
            if (pa_stream_write(m_stream, data + m_written, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
                m_done = true;
                return;
            }
            m_written += n;
        }
        m_draining = true;
        pa_operation* drain = pa_stream_drain(m_stream, &Playback::drained, this);
        if (!drain) {
            m_done = true;
            return;
        }
        pa_operation_unref(drain);
    }

    static void drained(pa_stream*, int, void* self) { static_cast<Playback*>(self)->m_done = true; }

    const Clip& m_clip;
    const pa_sample_spec m_format;
    pa_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    std::size_t m_written = 0;
    bool m_draining = false;
    bool m_done = false;
};

// Plays a clip through the sound server and waits until it has been heard,
// at most its length and the margin, and never beyond maxHold. False when it
// is no sound the server could play; no server at all returns at once, and true.
bool playClip(const Clip& clip)
{
    if (clip.samples.empty() || clip.channels < 1 || clip.channels > maxChannels)
        return false;
    const pa_sample_spec format{PA_SAMPLE_S16NE, clip.rate, static_cast<std::uint8_t>(clip.channels)};
    if (!pa_sample_spec_valid(&format))
        return false;
    Playback(clip, format).run();
    return true;
}

// Decodes an open sound file; nothing when it is not one libsndfile knows.
std::shared_ptr<const Clip> decode(int fd)
{
    SF_INFO info{};
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (!file)
        return nullptr;
    auto clip = std::make_shared<Clip>();
    if (info.samplerate > 0 && info.channels > 0 && info.channels <= maxChannels) {
        clip->rate = static_cast<std::uint32_t>(info.samplerate);
        clip->channels = info.channels;
        // Floating-point data beyond full scale is clipped, not wrapped.
        sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);

        const auto channels = static_cast<std::size_t>(info.channels);
        const auto heldFrames = static_cast<std::size_t>(info.samplerate) * static_cast<std::size_t>(maxHold.count());
        const std::size_t maxFrames = std::min(maxSamples / channels, heldFrames);
        if (info.frames > 0)
            clip->samples.reserve(std::min(static_cast<std::size_t>(info.frames), maxFrames) * channels);
        std::vector<short> chunk(4096 * channels);
        std::size_t frames = 0;
        while (frames < maxFrames) {
            const auto want = static_cast<sf_count_t>(std::min<std::size_t>(4096, maxFrames - frames));
            const sf_count_t got = sf_readf_short(file, chunk.data(), want);
            if (got <= 0)
                break;
            const auto n = static_cast<std::size_t>(got);
            clip->samples.insert(clip->samples.end(), chunk.begin(),
                                 chunk.begin() + static_cast<std::ptrdiff_t>(n * channels));
            frames += n;
        }
    }
    sf_close(file);
    return clip;
}

// The decoded sound of a located file, from the cache when the file is unchanged.
std::shared_ptr<const Clip> loadClip(const QString& path)
{
    // Open without blocking and insist on a regular file, so that whatever
    // replaced the file since it was located cannot make us wait or read a device.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    const FileKey key{path, st.st_dev, st.st_ino, st.st_size, st.st_mtim};

    State& s = state();
    {
        const std::lock_guard lock(s.mutex);
        if (s.cachedClip && s.cachedKey == key) {
            ::close(fd);
            return s.cachedClip;
        }
    }
    auto clip = decode(fd);
    ::close(fd);
    if (clip) {
        const std::lock_guard lock(s.mutex);
        s.cachedKey = key;
        s.cachedClip = clip;
    }
    return clip;
}

// The built-in default sound: 150 ms of an 880 Hz sine, with short fades
// so it starts and ends without a click.
const Clip& beepClip()
{
    static const Clip clip = [] {
        Clip c;
        c.rate = 44100;
        c.channels = 1;
        const int length = static_cast<int>(c.rate) * 150 / 1000;
        const int fade = static_cast<int>(c.rate) * 5 / 1000;
        c.samples.resize(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i) {
            const double envelope = std::min({1.0, double(i) / fade, double(length - 1 - i) / fade});
            const double phase = 2.0 * std::numbers::pi * 880.0 * i / c.rate;
            c.samples[static_cast<std::size_t>(i)] = static_cast<short>(std::lround(8000.0 * envelope * std::sin(phase)));
        }
        return c;
    }();
    return clip;
}

} // namespace

// PulseAudio plays samples, not names: the shared part finds the file.
bool SoundBackend::playByName(const QString&)
{
    return false;
}

bool SoundBackend::playFile(const QString& path)
{
    const auto clip = loadClip(path);
    return clip && playClip(*clip);
}

void SoundBackend::playBeep()
{
    playClip(beepClip());
}
