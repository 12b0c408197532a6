#pragma once

#include <array>
#include <atomic>
#include <optional>

#include "platform/sound/system_sound.h"
#include "scanner/names.h"

namespace NSZentrova::scanner {

/// Plays the success sound. Several copies take turns, so that quick results do not cut each other's beep short. Any
/// thread may use it.
class BeepPlayer {
public:
    static BeepPlayer& shared();

    void play();
    [[nodiscard]] unsigned TimesPlayed() const { return timesPlayed_; }

private:
    BeepPlayer();

    std::array<std::optional<SystemSound>, 8> sounds_;
    std::atomic<unsigned> timesPlayed_ = 0;
};

/// Beeps and vibrates as far as the settings ask for it.
void SignalSuccess(const ZentrovaConfig& settings);

}  // namespace NSZentrova::scanner
