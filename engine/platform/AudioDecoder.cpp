// The audio layer's decoder: a whole file held in memory, read through libsndfile's
// virtual I/O into float stereo.
#include "platform/AudioInternal.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <new>

namespace democore::audio_detail {

namespace {

// Memory reader for libsndfile's virtual I/O.
struct MemoryFile {
    const unsigned char* data;
    sf_count_t size;
    sf_count_t pos;
};

sf_count_t memLength(void* user) {
    return static_cast<MemoryFile*>(user)->size;
}

sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t target = offset;
    if (whence == SEEK_CUR) target = f->pos + offset;
    if (whence == SEEK_END) target = f->size + offset;
    if (target < 0 || target > f->size) return -1;
    f->pos = target;
    return f->pos;
}

sf_count_t memRead(void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const sf_count_t n = std::clamp<sf_count_t>(f->size - f->pos, 0, std::max<sf_count_t>(count, 0));
    std::memcpy(ptr, f->data + f->pos, static_cast<size_t>(n));
    f->pos += n;
    return n;
}

sf_count_t memWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t memTell(void* user) {
    return static_cast<MemoryFile*>(user)->pos;
}

uint32_t chunkSize(const unsigned char* p, bool bigEndian) {
    return bigEndian ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
                     : (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

bool printableId(const unsigned char* id) {
    return std::all_of(id, id + 4, [](unsigned char c) { return c >= 0x20 && c < 0x7f; });
}

// libsndfile (1.2) can loop for ever inside sf_open on a RIFF, RIFX or RF64 WAVE holding a
// damaged LIST or INFO chunk: its reader of their sub-chunks takes a size near 2^32 for a
// negative one and steps back. Such files are refused here: inside every LIST chunk (after
// its kind) and every INFO chunk, each sub-chunk must have a printable name and end inside
// the chunk (and the file). The other chunks are left to libsndfile, which copes with odd
// and overlong sizes; the audio data may be cut short, as recordings often are. Other
// formats pass.
bool waveListsAreSound(const unsigned char* data, size_t size) {
    if (size < 12 || std::memcmp(data + 8, "WAVE", 4) != 0) return true;
    const bool rifx = std::memcmp(data, "RIFX", 4) == 0;
    if (std::memcmp(data, "RIFF", 4) != 0 && std::memcmp(data, "RF64", 4) != 0 && !rifx) return true;
    uint64_t pos = 12;
    while (pos + 8 <= size) {
        const unsigned char* header = data + pos;
        const uint64_t length = chunkSize(header + 4, rifx);
        const uint64_t end = pos + 8 + length;
        const bool list = std::memcmp(header, "LIST", 4) == 0;
        if (list || std::memcmp(header, "INFO", 4) == 0) {
            const uint64_t listEnd = std::min<uint64_t>(end, size);
            uint64_t sub = pos + (list ? 12 : 8);
            while (sub + 8 <= listEnd) {
                const uint64_t subEnd = sub + 8 + chunkSize(data + sub + 4, rifx);
                if (!printableId(data + sub) || subEnd > listEnd) return false;
                sub = subEnd + (subEnd & 1);
            }
        }
        if (end > size) break; // cut short: nothing follows
        pos = end + (length & 1);
    }
    return true;
}

} // namespace

AudioResult decode(const unsigned char* data, size_t size, std::vector<float>& samples, uint64_t& frames,
                   int& rate) {
    if (!waveListsAreSound(data, size)) return AUDIO_ERR_FORMAT;
    MemoryFile file{data, static_cast<sf_count_t>(size), 0};
    SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    SF_INFO info{};
    // Closed on every way out, a failed allocation included.
    const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> sf(sf_open_virtual(&io, SFM_READ, &info, &file),
                                                         sf_close);
    if (!sf) return AUDIO_ERR_FORMAT;
    if (info.channels < 1 || info.samplerate < 1) return AUDIO_ERR_FORMAT;
    const int channels = info.channels;
    const sf_count_t chunk = std::max<sf_count_t>(1, 65536 / channels);
    std::vector<float> block(static_cast<size_t>(chunk * channels));
    samples.clear();
    // The header's frame count is only a hint: one that claims more than memory holds
    // must not reject what the file really contains, and a damaged header must not reserve
    // gigabytes for a small file: the hint is cut to 16 frames per byte of the file, and the
    // samples grow past it where a file really holds more.
    const sf_count_t hint = std::min<sf_count_t>(info.frames, static_cast<sf_count_t>(size) * 16);
    if (hint > 0 && hint < (sf_count_t(1) << 31)) {
        try {
            samples.reserve(static_cast<size_t>(hint) * 2);
        } catch (const std::bad_alloc&) {
        }
    }
    for (;;) {
        const sf_count_t got = sf_readf_float(sf.get(), block.data(), chunk);
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got; ++i) {
            const float* frame = &block[static_cast<size_t>(i * channels)];
            samples.push_back(frame[0]);
            samples.push_back(channels > 1 ? frame[1] : frame[0]);
        }
    }
    const int error = sf_error(sf.get());
    // A stream the decoder gave up on, or one without a single frame, is no sound.
    if (error != SF_ERR_NO_ERROR || samples.empty()) return AUDIO_ERR_FORMAT;
    frames = samples.size() / 2;
    rate = info.samplerate;
    return AUDIO_OK;
}

namespace {

// A file decoded ahead of time by predecodeSoundFile.
struct Predecoded {
    std::vector<char> bytes; // the file as read, to recognise it by
    AudioResult result = AUDIO_ERR_FORMAT;
    std::vector<float> samples;
    uint64_t frames = 0;
    int rate = 44100;
};

// Only the main thread reaches it; the worker fills its own Predecoded.
std::future<std::shared_ptr<Predecoded>>& predecoded() {
    static auto* slot = new std::future<std::shared_ptr<Predecoded>>();
    return *slot;
}

} // namespace

bool takePredecoded(const unsigned char* data, size_t size, AudioResult& result, std::vector<float>& samples,
                    uint64_t& frames, int& rate) {
    auto& slot = predecoded();
    if (!slot.valid()) return false;
    const std::shared_ptr<Predecoded> done = slot.get();
    if (!done || done->bytes.size() != size || std::memcmp(done->bytes.data(), data, size) != 0) return false;
    result = done->result;
    samples = std::move(done->samples);
    frames = done->frames;
    rate = done->rate;
    return true;
}

} // namespace democore::audio_detail

namespace democore {

void predecodeSoundFile(const std::string& path) {
    auto& slot = audio_detail::predecoded();
    if (slot.valid()) slot.wait(); // the older one is dropped
    slot = std::async(std::launch::async, [path] {
        auto done = std::make_shared<audio_detail::Predecoded>();
        try {
            std::ifstream in(path, std::ios::binary);
            if (!in) return done;
            done->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (done->bytes.empty()) return done;
            done->result = audio_detail::decode(reinterpret_cast<const unsigned char*>(done->bytes.data()),
                                                done->bytes.size(), done->samples, done->frames, done->rate);
        } catch (const std::bad_alloc&) {
            done->result = AUDIO_ERR_MEMORY;
        }
        return done;
    });
}

} // namespace democore
