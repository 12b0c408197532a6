/*
 * Decodes WAV files up front and mixes them on SDL's audio thread. Load converts a file to the one
 * rate, format and channel count of the mixer, so that Play only hands over a shared pointer. The
 * first Play opens the output device, and SDL then calls Fill whenever it needs more sound. A
 * mutex guards the list of voices between the two threads.
 */
#include "platform/sound/system_sound.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>

#include "platform/system/library_messages.h"

namespace NSZentrova::platform {
namespace {

using Samples = std::vector<std::uint8_t>;

constexpr int kSampleRate = 44100;
constexpr SDL_AudioFormat kSampleFormat = AUDIO_S16SYS;
constexpr Uint8 kChannels = 1;
constexpr Uint16 kSamplesPerBuffer = 1024;

class Mixer {
public:
    Mixer() {
        // Otherwise SDL catches SIGINT and SIGTERM itself, and Ctrl+C would no longer end the host
        // program.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        QuietAlsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        SDL_AudioSpec wanted{};
        wanted.freq = kSampleRate;
        wanted.format = kSampleFormat;
        wanted.channels = kChannels;
        wanted.samples = kSamplesPerBuffer;
        wanted.callback = [](void* mixer, Uint8* output, int size) { static_cast<Mixer*>(mixer)->Fill(output, size); };
        wanted.userdata = this;
        // No changes of format are allowed, so SDL converts for the hardware and Fill can rely on
        // the constants above. A failure gives 0, which Play tests.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        SDL_PauseAudioDevice(device_, 0);
    }
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;
    ~Mixer() { SDL_CloseAudioDevice(device_); }

    void Play(const std::shared_ptr<const Samples>& samples) {
        if (device_ == 0) return;
        const std::lock_guard lock(mutex_);
        // Compared by pointer: copies of one SystemSound share a voice, while the same file loaded
        // twice overlaps itself.
        std::erase_if(voices_, [&](const Voice& voice) { return voice.samples == samples; });  // starts over
        voices_.push_back({samples});
    }

private:
    struct Voice {
        std::shared_ptr<const Samples> samples;
        std::size_t position = 0;
    };

    void Fill(Uint8* output, std::size_t size) {
        // Mixing adds to what the buffer holds, so it must start as silence, which is 0 for signed
        // samples.
        std::fill_n(output, size, 0);
        const std::lock_guard lock(mutex_);
        for (Voice& voice : voices_) {
            // In bytes. With buffers of 2048 bytes, a sound of 3000 gives 2048, then 952, then 0
            // from there on.
            const auto count = static_cast<Uint32>(std::min(size, voice.samples->size() - voice.position));
            SDL_MixAudioFormat(output, voice.samples->data() + voice.position, kSampleFormat, count, SDL_MIX_MAXVOLUME);
            voice.position += count;
        }
    }

    std::mutex mutex_;
    std::vector<Voice> voices_;
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

SystemSound::SystemSound(Samples samples) : samples_(std::make_shared<const Samples>(std::move(samples))) {}

std::optional<SystemSound> SystemSound::Load(const std::filesystem::path& path) {
    SDL_AudioSpec format{};
    Uint8* data = nullptr;
    Uint32 size = 0;
    if (!SDL_LoadWAV(path.c_str(), &format, &data, &size)) return std::nullopt;
    const std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owner(data, SDL_FreeWAV);

    const std::unique_ptr<SDL_AudioStream, decltype(&SDL_FreeAudioStream)> converter(
        SDL_NewAudioStream(format.format, format.channels, format.freq, kSampleFormat, kChannels, kSampleRate),
        SDL_FreeAudioStream);
    if (!converter || SDL_AudioStreamPut(converter.get(), data, static_cast<int>(size)) != 0) return std::nullopt;
    // Without the flush the converter would hold back the end of the sound, waiting for more
    // input.
    SDL_AudioStreamFlush(converter.get());
    Samples samples(SDL_AudioStreamAvailable(converter.get()));
    SDL_AudioStreamGet(converter.get(), samples.data(), static_cast<int>(samples.size()));
    return SystemSound(std::move(samples));
}

void SystemSound::Play() const {
    static Mixer mixer;
    mixer.Play(samples_);
}

}  // namespace NSZentrova::platform
