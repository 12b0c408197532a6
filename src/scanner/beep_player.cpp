#include "scanner/beep_player.h"

#include <iostream>

#include "platform/system/bundle.h"

namespace NSZentrova::scanner {

BeepPlayer::BeepPlayer() {
    constexpr int kLoadFailure = -1;  // SDL has no finer status
    const auto path = FindResource("beep.wav");
    for (auto& sound : sounds_) {
        if (path) sound = SystemSound::Load(*path);
        if (!path)
            std::cout << "Beep mp3 not found\n";
        else if (!sound)
            std::cout << "Error creating soundID for beep: " << kLoadFailure << '\n';
    }
}

BeepPlayer& BeepPlayer::shared() {
    static BeepPlayer player;
    return player;
}

void BeepPlayer::play() {
    if (const auto& sound = sounds_[timesPlayed_++ % sounds_.size()]) sound->Play();
}

void SignalSuccess(const ZentrovaConfig& settings) {
    if (settings.beepOnSuccessEnabled()) BeepPlayer::shared().play();
    if (settings.vibrateOnSuccessEnabled()) Application::vibrate();
}

}  // namespace NSZentrova::scanner
