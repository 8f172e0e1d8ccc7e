// SPDX-License-Identifier: GPL-3.0-or-later
// The miss sound on Linux: files decoded with libsndfile, played through PulseAudio.
#include "soundbackend.h"

#include <pulse/sample.h>
#include <pulse/simple.h>
#include <pulse/timeval.h>
#include <sndfile.h>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Plays a clip through the sound server and waits until it has been heard.
// No server, or a format the server refuses: returns at once.
void playClip(const Clip& clip)
{
    if (clip.samples.empty() || clip.channels < 1 || clip.channels > maxChannels)
        return;
    const pa_sample_spec format{PA_SAMPLE_S16NE, clip.rate, static_cast<std::uint8_t>(clip.channels)};
    if (!pa_sample_spec_valid(&format))
        return;

    // A small target length keeps the drain close to the sound's real end;
    // the server's default buffer can add seconds on an idle sink.
    pa_buffer_attr attr;
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(50 * PA_USEC_PER_MSEC, &format));
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);

    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "Quimbel", PA_STREAM_PLAYBACK, nullptr, "miss", &format,
                                      nullptr, &attr, &error);
    if (!stream)
        return;
    if (pa_simple_write(stream, clip.samples.data(), clip.samples.size() * sizeof(short), &error) == 0)
        pa_simple_drain(stream, &error);
    pa_simple_free(stream);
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
        const std::size_t maxFrames = maxSamples / channels;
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

bool SoundBackend::playFile(const QString& path)
{
    const auto clip = loadClip(path);
    if (!clip)
        return false;
    playClip(*clip);
    return true;
}

void SoundBackend::playBeep()
{
    playClip(beepClip());
}
