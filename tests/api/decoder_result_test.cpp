/*
 * Builds results from hand-written records and checks how text, extras and points are read from
 * them, above all when they are malformed or out of range.
 */
#include "zentrova/decoder_result.h"

#include <gmock/gmock.h>

#include "model/result.h"

namespace ZentrovaCore {
namespace {

using testing::ElementsAre;

ZVDecoderResult From(const NSZentrova::BaseResult& record) {
    ZVDecoderResult result;
    result.setBaseResult(record);
    return result;
}

TEST(DecoderResult, KeepsUtf8AndLeavesOutWhatIsNotText) {
    // The byte FF occurs nowhere in UTF-8, and C3 alone is half of a two-byte character. The key
    // with such a value disappears as well, not just its value.
    const auto result = From({.textualData = "\xFF", .extra = {{"Name", "Ren\u00E9e"}, {"Photo", "\xC3"}}});
    EXPECT_EQ(result.getStringForKey("Name"), "Ren\u00E9e");
    EXPECT_THAT(result.getAllKeys(), ElementsAre("Name"));
    EXPECT_FALSE(result.textualData());
}

TEST(DecoderResult, ParsesLocations) {
    // Units after a number are ignored and missing points stay at the origin. A point with three
    // numbers becomes the origin without moving the ones after it, and a fifth point is dropped.
    const std::pair<const char*, Quad> cases[] = {
        {"[(10.5,20),(30,20),(30,40),(10,40)]", {{{10.5, 20}, {30, 20}, {30, 40}, {10, 40}}}},
        {"[(1, -2),(3px,4)]", {{{1, -2}, {3, 4}}}},
        {"[(1,2,3),(5,6),(7,8),(9,1),(2,3)]", {{{0, 0}, {5, 6}, {7, 8}, {9, 1}}}},
        {"", {}},
    };
    for (const auto& [text, points] : cases)
        EXPECT_EQ(From({.extra = {{"location_picture", text}}}).extraLocations().at(0).getLocationPoints(), points)
            << text;
}

TEST(DecoderResult, SortsLocationsWithoutRegardToCase) {
    const auto result =
        From({.extra = {{"location_Signature", ""}, {"location_document", ""}, {"location_picture", ""}, {"raw", ""}}});
    // Plain byte order would put the capital S first. The key "raw" lacks the prefix and is no
    // location.
    EXPECT_THAT(result.getLocationsNamesFromExtras(), ElementsAre("document", "picture", "Signature"));
    EXPECT_FALSE(result.getLocationFromExtras("raw"));
}

TEST(DecoderResult, PointsOutOfRangeAreTheOrigin) {
    const auto result = From({.location = {{1, 2}, {3, 4}, {5, 6}, {7, 8}}, .polygonLocation = {{9, 9}}});
    EXPECT_EQ(result.locationAt(3), (Point{7, 8}));
    EXPECT_EQ(result.polygonPointAt(0), (Point{9, 9}));
    for (const Point point : {result.locationAt(4), result.polygonPointAt(-1), result.polygonPointAt(1)})
        EXPECT_EQ(point, Point{});
}

}  // namespace
}  // namespace ZentrovaCore
