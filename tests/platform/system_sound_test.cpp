/*
 * Checks that a sound loads from the bundled resources and that a JSON file from there is refused.
 */
#include "platform/sound/system_sound.h"

#include <gtest/gtest.h>

#include "platform/system/bundle.h"

namespace NSZentrova::platform {
namespace {

TEST(SystemSound, LoadsTheBeepAndNothingThatIsNoSound) {
    EXPECT_TRUE(SystemSound::Load(FindResource("beep.wav").value()));
    EXPECT_FALSE(SystemSound::Load(FindResource("templates.json").value()));
}

}  // namespace
}  // namespace NSZentrova::platform
