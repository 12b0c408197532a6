#include "engine/frame.h"

#include "support/scan.h"

namespace NSZentrova {
namespace {

BaseResult Reading(std::string_view text, ZVRect place) {
    BaseResult result{
        .binaryData = {text.begin(), text.end()}, .textualData = std::string(text), .location = place.Corners()};
    result.SetType(BarcodeType::kCode128);
    return result;
}

ZVRegion Around(ZVRect area) { return {.corners = area.Corners(), .type = ZVRegionType::kLinear}; }

// Two symbols side by side with room for a third below them.
TEST(Frame, ARegionIsReadWhenResultsCoverItOrItSurroundsTwoOfThem) {
    const Config config = ConfigFor({DecoderType::kCode128});
    const ZVImage picture(400, 300);
    ZVImagesSet images;
    Frame frame(config, picture, images);
    ASSERT_TRUE(frame.Add(Reading("left", {20, 20, 100, 60})));
    ASSERT_TRUE(frame.Add(Reading("right", {140, 20, 100, 60})));

    EXPECT_TRUE(frame.IsRead(Around({10, 15, 120, 70})));    // mostly the left symbol
    EXPECT_TRUE(frame.IsRead(Around({60, 20, 130, 60})));    // half of each
    EXPECT_TRUE(frame.IsRead(Around({0, 0, 260, 100})));     // both, loosely
    EXPECT_FALSE(frame.IsRead(Around({0, 0, 150, 250})));    // one symbol and the empty place below
    EXPECT_FALSE(frame.IsRead(Around({20, 120, 220, 80})));  // only the place below
    EXPECT_FALSE(frame.IsRead(Around({100, 40, 60, 200})));  // between the two and down
}

}  // namespace
}  // namespace NSZentrova
