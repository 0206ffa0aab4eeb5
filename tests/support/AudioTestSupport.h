#pragma once
// Small sound fixtures written with libsndfile, decoded reference samples, environment
// switches for SDL's audio driver and a reader of the disk driver's output.

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace audiotest {

// Writes frames of `channels` channels; sample(frame, channel) in -1..1.
inline bool writeSound(const std::string& path, int format, int rate, int channels, long frames,
                       const std::function<float(long, int)>& sample) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sf) return false;
    std::vector<float> data(static_cast<size_t>(frames * channels));
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            data[static_cast<size_t>(i * channels + c)] = sample(i, c);
    sf_writef_float(sf, data.data(), frames);
    sf_close(sf);
    return true;
}

// 16-bit mono WAV of exact int16 values.
inline bool writeWav16(const std::string& path, int rate, const std::vector<short>& values) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sf) return false;
    sf_write_short(sf, values.data(), static_cast<sf_count_t>(values.size()));
    sf_close(sf);
    return true;
}

// 16-bit mono WAV at 44.1 kHz of `frames` frames all holding `value`.
inline bool writeSteadyWav(const std::string& path, long frames, float value) {
    return writeSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, frames, [value](long, int) { return value; });
}

// 16-bit mono WAV at 44.1 kHz of `frames` frames that are never 0 (so that the silence a
// device plays before it is told apart) and tell nearby frames apart.
inline bool writeCountingWav(const std::string& path, size_t frames) {
    std::vector<short> values(frames);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<short>(1000 + (i * 37) % 20000);
    return writeWav16(path, 44100, values);
}

// The file decoded as float, interleaved.
inline std::vector<float> decodeFile(const std::string& path, int* channels = nullptr) {
    SF_INFO info{};
    SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
    if (!sf) return {};
    std::vector<float> data(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_float(sf, data.data(), info.frames);
    data.resize(static_cast<size_t>(got * info.channels));
    sf_close(sf);
    if (channels) *channels = info.channels;
    return data;
}

inline std::vector<char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<float> readFloats(const std::string& path) {
    const std::vector<char> bytes = readBytes(path);
    std::vector<float> values(bytes.size() / sizeof(float));
    if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

// Where the first sample that is not 0 stands (the size when all are 0).
inline size_t firstSound(const std::vector<float>& samples) {
    size_t first = 0;
    while (first < samples.size() && samples[first] == 0.0f)
        ++first;
    return first;
}

// Sets environment variables for its lifetime (SDL reads them when the device opens).
class EnvGuard {
  public:
    void set(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        setenv(name.c_str(), value.c_str(), 1);
    }
    ~EnvGuard() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// SDL's disk driver writing to file, pausing delayMs after each buffer: 1 ms runs far
// ahead of real time without filling the disk with silence while a test waits.
// On Windows SDL 2.26 reads every variable into one shared buffer, so the delay read after
// the file name would replace it: there the driver keeps its own pace (real time).
inline void useDiskDriver(EnvGuard& env, const std::string& file, int delayMs = 1) {
    env.set("SDL_AUDIODRIVER", "disk");
    env.set("SDL_DISKAUDIOFILE", file);
#ifdef _WIN32
    (void)delayMs;
#else
    env.set("SDL_DISKAUDIODELAY", std::to_string(delayMs));
#endif
}

} // namespace audiotest
