/*
 * Finds finder patterns, QR triplets, timing points and symbol outlines in pictures drawn for each
 * test, and measures the answers against geometry known beforehand. Symbols are placed through a
 * scene that returns their true outline, while rings, columns and squares are painted pixel by
 * pixel where one limit has to be hit exactly. The other tests set a quick path beside a plain
 * one: rays against single samples, kept samples and probes against fresh ones, chosen centres
 * against the row test. FindAll carries most of the searches. Tests share no state, but several
 * keep one object across thresholds on purpose, so the order of those thresholds matters.
 */
#include <random>
#include "foundation/geometry.h"

#include "matrix/locator/finders/bullseye.h"
#include "matrix/locator/finders/run_patterns.h"
#include "matrix/locator/finders/search.h"
#include "matrix/locator/finders/triplets.h"
#include "matrix/locator/ink.h"
#include "matrix/locator/outline/boundary.h"
#include "matrix/locator/outline/edge_alignment.h"
#include "matrix/locator/tracking_points.h"
#include "matrix/support.h"

namespace NSZentrova::ZVCommon2D {
namespace {

using testing::IsEmpty;
using testing::SizeIs;

// The region runs from -50 to 4950 both ways and so takes in a whole test picture with space
// around it. The thresholds 128, 163 and 93 are tried in one search, so a finder visible at
// several of them must still come back once for the counts in the tests to hold. The allowance is
// the caller's, who can read afterwards how much of it is left.
std::vector<ZVFinder> FindAll(const ZVImage& image, WorkAllowance& allowance) {
    FinderKinds kinds;
    for (const FinderKind kind :
         {FinderKind::kQR, FinderKind::kAztec, FinderKind::kAztecCompact, FinderKind::kMaxiCode})
        kinds.Add(kind);
    std::vector<ZVFinder> finders;
    SearchForFinderPatternsInRegion({.image = image, .kinds = kinds, .allowance = allowance},
                                    ZVRect{-50, -50, 5000, 5000}.Corners(), std::array{128, 163, 93}, finders);
    return finders;
}

// Each call gets a full allowance of its own, so one search in a loop cannot starve the next.
std::vector<ZVFinder> FindAll(const ZVImage& image) {
    WorkAllowance allowance;
    return FindAll(image, allowance);
}

TEST(InkRay, AgreesWithSamplingPointByPoint) {
    const ZVImage image = Render(BARCODE_DATAMATRIX, Letters(40), {.degrees = 10});
    // The start lies left of the picture and both steps are fractions, so the walk enters across
    // the border and often samples the same pixel twice.
    const ZVPoint start{-7.3f, 20.1f};
    const ZVPoint step{0.37f, 0.29f};
    for (const bool inverted : {false, true}) {
        const Ink ink{image, 128, inverted};
        InkRay ray(ink, start, step);
        // The walk begins by passing paper in both polarities, although the start is outside the
        // picture: what lies outside has to count as not ink even when the ink is inverted.
        for (bool isInk = false; ray.Position() < 1000; isInk = !isInk) {
            const int first = ray.Position();
            // Each pass must move on by at least one sample. A ray that stood still would
            // otherwise keep this loop going forever, as the position would never reach 1000.
            ASSERT_GT(ray.Pass(isInk, 1000), 0);
            // Checking each sample of the run also proves where it ends: the next run starts at
            // the following sample and is checked for the other colour.
            for (int i = first; i < ray.Position(); ++i) ASSERT_EQ(ink.At(start + step * i), isInk) << i;
        }
    }
}

// The samples kept from walks at one threshold serve the next, also outside the image and beyond what is kept.
TEST(SampledRay, WalksAsTheImageDoesAtEachThreshold) {
    const ZVImage image = Render(BARCODE_DATAMATRIX, Letters(40), {.degrees = 10});
    const ZVPoint start{-7.3f, 20.1f};
    const ZVPoint step{0.37f, 0.29f};
    // Aimed once and then used by all eight walks. A walk that changed the kept samples, or left
    // them fit for its own threshold alone, would show in a later one, and 128 comes round again
    // at the end for that reason.
    SampledRay kept;
    kept.Aim(image, start, step);
    for (const int threshold : {128, 60, 200, 128})
        for (const bool inverted : {false, true}) {
            const Ink ink{image, threshold, inverted};
            InkRay fromImage(ink, start, step);
            InkRay fromKept(ink, kept);
            // The ray on the image leads the loop and the positions are compared after every pass,
            // so the first run that differs is reported, before the two can drift apart.
            for (bool isInk = false; fromImage.Position() < 1000; isInk = !isInk) {
                fromImage.Pass(isInk, 1000);
                fromKept.Pass(isInk, 1000);
                ASSERT_EQ(fromKept.Position(), fromImage.Position()) << threshold << (inverted ? " inverted" : "");
            }
        }
}

TEST(FinderSearch, MeasuresEachQRFinderOnce) {
    for (const bool inverted : {false, true}) {
        Scene scene(240, 240);
        const ZVQuad outline = scene.Place(BARCODE_QRCODE, "1", {.pitch = 6, .degrees = 30});
        const auto triplets = GetQRFinderTriplets(FindAll(scene.Photograph({.inverted = inverted})));
        ASSERT_THAT(triplets, SizeIs(1));
        // The symbol is 21 modules wide and a finder 7, so the finder centres lie 3.5 modules from
        // the edges: at 3.5 and at 21 - 3.5 = 17.5. The allowed error of one pixel is a sixth of a
        // module at this pitch.
        const auto toImage = quadrilateralToQuadrilateral(ZVRect{0, 0, 21, 21}.Corners(), outline);
        const auto& [topLeft, topRight, bottomLeft] = triplets[0];
        EXPECT_LT(Length(topLeft.center - toImage(ZVPoint{3.5f, 3.5f})), 1);
        EXPECT_LT(Length(topRight.center - toImage(ZVPoint{17.5f, 3.5f})), 1);
        EXPECT_LT(Length(bottomLeft.center - toImage(ZVPoint{3.5f, 17.5f})), 1);
        EXPECT_EQ(topLeft.darkCenter, !inverted);
    }
}

TEST(FinderSearch, KeepsThePolarityWhenTheLastCheckFails) {
    // Some width of gap in the outer ring lets the coarse checks pass and the finer last one fail.
    int found = 0;
    for (int gap = 4; gap < 24; ++gap) {
        Scene scene(200, 200);
        const ZVPointInt corner = Round(scene.Place(BARCODE_MICROQR, "1", {.pitch = 10})[0]);
        ZVImage image = scene.Photograph({.inverted = true});
        // At ten pixels a module the ring's upper side is ten pixels thick. The patch starts two
        // above it and is 14 high, so it cuts right through, from 39 pixels along, for 4 to 23
        // pixels. The colour comes from the picture's own corner, which is background in the
        // inverted photograph.
        ZVFillRectFast(image, image.At(0, 0), {corner.x + 39, corner.y - 2, gap, 14});
        for (const ZVFinder& finder : FindAll(image)) {
            EXPECT_FALSE(finder.darkCenter) << gap;
            ++found;
        }
    }
    // The loop above expects nothing where no finder is found, so without this count the test
    // would also pass on a search that finds none.
    EXPECT_GT(found, 5);
}

TEST(FinderSearch, MeasuresTheThresholdsAQRFinderPassesAtWithinItsContrast) {
    struct Contrast {
        int ink;
        int paper;
    };
    // The pairs are set against the search thresholds 128, 163 and 93. With ink 90 and paper 170
    // all three fall between the two, 93 by just three levels; with ink 100 the lowest falls below
    // the ink.
    for (const auto [ink, paper] : {Contrast{30, 220}, Contrast{90, 170}, Contrast{100, 250}}) {
        Scene scene(240, 240);
        scene.Place(BARCODE_QRCODE, "1", {.pitch = 6, .degrees = 20});
        const auto finders = FindAll(scene.Photograph({.ink = ink, .paper = paper}));
        ASSERT_THAT(finders, SizeIs(3)) << ink;
        for (const ZVFinder& finder : finders) {
            // The bounds are strict: a threshold equal to the ink or paper level would no longer
            // part the two, so the measured range has to stop short of both.
            EXPECT_GT(finder.thresholdLow, ink) << ink;
            EXPECT_LT(finder.thresholdHigh, paper) << ink;
            EXPECT_GE(finder.threshold, finder.thresholdLow) << ink;
            EXPECT_LE(finder.threshold, finder.thresholdHigh) << ink;
        }
    }
}

TEST(FinderSearch, TellsTheBullseyesApart) {
    const auto expectOne = [](const ZVImage& image, FinderKind kind) {
        const auto finders = FindAll(image);
        // A failed assertion leaves just this lambda, not the test, so the remaining symbols are
        // still tried. It also guards the access to the first finder below.
        ASSERT_THAT(finders, SizeIs(1));
        EXPECT_EQ(finders[0].kind, kind);
    };
    expectOne(Render(BARCODE_AZTEC, Letters(150), {.degrees = 30}), FinderKind::kAztec);
    expectOne(Render(BARCODE_MAXICODE, "PARCEL", {.pitch = 8}), FinderKind::kMaxiCode);
    // The data around a compact core often make a row look like part of a larger bull's-eye.
    for (int length = 10; length < 40; ++length)
        expectOne(Render(BARCODE_AZTEC, Letters(length)), FinderKind::kAztecCompact);
}

TEST(FinderSearch, MapsACircleOntoASlantedBullseye) {
    constexpr ZVPoint kCentre{100, 100};
    // Gives the distance from the centre in rings, half a ring added, for ellipses with rings 7
    // pixels wide and 5 high. Ring n thus reaches from n - 0.5 to n + 0.5. The point (138.5, 100)
    // gives 38.5 / 7 + 0.5 = 6, the outer edge of the last dark ring.
    const auto ringAt = [&](ZVPoint p) { return Length({(p.x - kCentre.x) / 7, (p.y - kCentre.y) / 5}) + 0.5f; };
    ZVImage image(200, 200);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const int ring = Truncate(ringAt(ToPoint({x, y})));
            // Rings 1, 3 and 5 are dark, with a light centre and light from ring 6 outwards.
            image.At(x, y) = ring < 6 && ring % 2 == 1 ? 20 : 230;
        }
    auto finders = FindAll(image);
    ASSERT_THAT(finders, SizeIs(1));
    const auto transform = GetTransformFromFinder(finders[0]);
    ASSERT_TRUE(transform);
    // Moves the finder's edge points in place, so the loop below reads them after the transform.
    // They have to land on the slanted outer edge, where the value is 6, and not on a circle about
    // the centre.
    TransformFinderEdgePoints(finders[0], *transform);
    for (const ZVPoint p : finders[0].edgePoints) EXPECT_NEAR(ringAt(p), 6, 0.7f);
}

// Round rings, of which ink hides the outer ones in the directions of some of the 48 lines through the centre: every
// other line from 0, and the lines between them from 1, at 3.75 degrees each.
TEST(Bullseye, FailsWithFourLinesInARowOfEitherParityOrElevenInAll) {
    constexpr ZVPoint kCentre{120, 120};
    constexpr float kRing = 6;
    constexpr float kLineDegrees = 3.75f;
    const auto rejects = [&](const std::vector<int>& hiddenLines) {
        ZVImage image(240, 240);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const ZVPoint offset = ToPoint({x, y}) - kCentre;
                const int ring = Truncate(Length(offset) / kRing + 0.5f);
                const float degrees = std::fmod(std::atan2(offset.y, offset.x) * 180 / kPi + 360, 180);
                // Ink over rings 3 to 6 joins the dark rings 3 and 5 across the light between
                // them, while the inner rings stay readable. Its 1.2 degrees to either side are
                // less than half the spacing of 1.875, so hiding one line leaves its neighbours
                // alone.
                const bool hidden = ring >= 3 && ring <= 6 && std::ranges::any_of(hiddenLines, [&](int line) {
                                        return std::abs(degrees - line * kLineDegrees) < 1.2f;
                                    });
                image.At(x, y) = hidden || (ring < 6 && ring % 2 == 1) ? 20 : 230;
            }
        BullseyeCheck check(image);
        check.Aim({image, kCentre, 9 * kRing, kFullBullseyeRuns});
        return !check.Classify(128).has_value();
    };
    EXPECT_FALSE(rejects({}));
    // Five neighbouring lines, yet three of them are even and two odd, so neither parity reaches
    // four in a row. The next case adds a fourth even line and fails.
    EXPECT_FALSE(rejects({16, 18, 20, 17, 19}));
    EXPECT_TRUE(rejects({16, 18, 20, 22}));
    // The last four odd lines and, below, the first four even ones: a row of four has to be
    // noticed at either end of its sequence too.
    EXPECT_TRUE(rejects({41, 43, 45, 47}));
    EXPECT_TRUE(rejects({0, 2, 4, 6}));
    EXPECT_TRUE(rejects({2, 4, 6, 8}));
    EXPECT_TRUE(rejects({27, 29, 31, 33}));
    EXPECT_FALSE(rejects({2, 6, 10, 14, 18, 22, 26, 30, 34, 39}));
    EXPECT_TRUE(rejects({2, 6, 10, 14, 18, 22, 26, 30, 34, 39, 43}));
}

TEST(Bullseye, FindsTheMiddleOfTheRingThatHoldsAPoint) {
    // A light square from 40 to 70 in a dark ring, the paper beyond it light again.
    ZVImage image = ZVImage::Filled(120, 120, 230);
    for (int y = 30; y < 80; ++y)
        for (int x = 30; x < 80; ++x) image.At(x, y) = x < 40 || x >= 70 || y < 40 || y >= 70 ? 20 : 230;
    const ZVPoint middle{55, 55};
    for (const ZVPoint start : {ZVPoint{42, 66}, ZVPoint{68, 45}, middle}) {
        // The step points along x alone, yet from (42, 66) the point has to travel 13 pixels
        // across and 11 up to reach the middle.
        const ZVPoint found = FindBetterCenter(image, start, {0.5f, 0}, 128);
        EXPECT_LT(Length(found - middle), 1) << start.x << ',' << start.y;
    }
    // On the ring the point keeps to the ring, and without a step it stays.
    EXPECT_NEAR(FindBetterCenter(image, {35, 50}, {0.5f, 0}, 128).x, 35, 1);
    EXPECT_EQ(FindBetterCenter(image, {42, 66}, {0, 0}, 128), (ZVPoint{42, 66}));
}

// Runs of one to four modules of a few sizes, and every pattern among them, against the row test run by run.
TEST(FinderSearch, OffersEveryRunThatTheRowTestAcceptsWithALargeEnoughModuleAndNoOther) {
    // A fixed seed gives the same rows on each run, so a row number in a failure message can be
    // reproduced.
    std::mt19937 random(7);
    const std::vector<std::vector<int>> patterns{
        {1, 1, 3, 1, 1}, {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 2, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
    int accepted = 0;
    for (int row = 0; row < 400; ++row) {
        const int module = 1 + static_cast<int>(random() % 6);
        std::vector<int> edges{0};
        // The wanted length is drawn anew on each turn, so rows vary in length, but none has fewer
        // than three edges. The shortest hold no full pattern, and the selection has to cope with
        // those as well.
        while (std::ssize(edges) < 3 + static_cast<int>(random() % 60)) {
            if (random() % 4 == 0)
                for (const int modules : patterns[random() % patterns.size()])
                    edges.push_back(edges.back() + modules * module + static_cast<int>(random() % 3) - 1);
            edges.push_back(edges.back() + (1 + static_cast<int>(random() % 4)) * module);
        }
        // Runs through the fifteen nonzero settings of four bits; a kind is sought where its own
        // value shares a bit with the setting.
        for (int kinds = 1; kinds < 16; ++kinds) {
            FinderKinds sought;
            for (const FinderKind kind :
                 {FinderKind::kAztec, FinderKind::kAztecCompact, FinderKind::kQR, FinderKind::kMaxiCode})
                if ((kinds & static_cast<int>(kind)) != 0) sought.Add(kind);
            for (const float smallestModule : {1.5f, 2.5f, 3.f}) {
                std::vector<int> expected;
                // A centre run needs two runs on either side. With six edges, 2 is the one
                // candidate: its run lies between edges 2 and 3, and the last run ends at edge 5.
                for (int center = 2; center + 3 < std::ssize(edges); ++center) {
                    const PatternMatch match = CheckFinderPattern(edges, center, sought);
                    if (!match.kinds.Empty() && match.moduleSize >= smallestModule) expected.push_back(center);
                }
                // The caller supplies the space for the result. One place per edge is enough,
                // since each centre is named by the index of an edge.
                std::vector<int> room(edges.size());
                const auto offered = SelectPossibleCenters(edges, sought, smallestModule, room);
                ASSERT_EQ(std::vector(offered.begin(), offered.end()), expected)
                    << "row " << row << ", kinds " << kinds << ", module " << smallestModule;
                accepted += std::ssize(expected);
            }
        }
    }
    EXPECT_GT(accepted, 1000);
}

// Beyond the picture lies paper: a finder whose outer ring the picture's edge ends is still a finder, and so is one
// whose ring the edge cuts by a pixel, if that leaves most of the ring.
TEST(FinderSearch, FindsTheFindersOfASymbolThatThePictureEndsAt) {
    for (const auto& [pitch, cut] : {std::pair{2.f, 0}, std::pair{3.f, 0}, std::pair{4.f, 0}, std::pair{4.f, 1}}) {
        RenderOptions options{.pitch = pitch};
        const ZVPoint size = PrintedSize(BARCODE_QRCODE, "edge", options);
        options.frameWidth = Round(size.x) - cut;
        options.frameHeight = Round(size.y) - cut;
        // The centre stays that of the uncut symbol, so its left and top sides lie on the
        // picture's edge and a cut pixel is lost at the right and bottom. At pitch 4 that leaves
        // three quarters of the ring's thickness there.
        options.centre = size / 2;
        EXPECT_THAT(GetQRFinderTriplets(FindAll(Render(BARCODE_QRCODE, "edge", options))), SizeIs(1))
            << pitch << ' ' << cut;
    }
}

// A column of runs, from the top, beginning with paper, in a picture three pixels wide; and its centre.
std::pair<ZVImage, ZVPointInt> Column(std::vector<int> runs) {
    constexpr int kPaper = 30;
    int height = 2 * kPaper;
    for (const int run : runs) height += run;
    ZVImage image = ZVImage::Filled(3, height, 255);
    int y = kPaper;
    // The increment adds the run just drawn before moving to the next index. Runs with an even
    // index are ink, so an odd number of runs begins and ends with ink against the paper.
    for (size_t i = 0; i < runs.size(); y += runs[i++])
        if (i % 2 == 0) ZVFillRectFast(image, 0, {0, y, 3, runs[i]});
    const int center = kPaper + runs[0] + runs[1] + runs[2] / 2;
    return {std::move(image), ZVPointInt{1, center}};
}

// The centre run may be seven of the row's modules long, both halves together and its middle pixel counted twice.
TEST(FinderSearch, LimitsTheWholeCentreRunOfAColumn) {
    const PatternMatch row{.kinds = FinderKind::kQR, .moduleSize = 10};
    // Seven modules of 10 make a limit of 70. A run of 69 counts as 70 with the doubled middle
    // pixel and passes; one of 70 counts as 71 and fails. The other runs stay at 17, so that
    // nothing else can decide.
    for (const auto& [centre, confirmed] :
         {std::pair{68, true}, std::pair{69, true}, std::pair{70, false}, std::pair{72, false}}) {
        const auto [image, center] = Column({17, 17, centre, 17, 17});
        EXPECT_EQ(ConfirmFinderVertically(image, center, row, 128).has_value(), confirmed) << centre;
    }
}

TEST(FinderSearch, LeavesWorkForOthersOnACheckerboard) {
    ZVImage image(1280, 720);
    // Squares of three pixels give rows of equal runs, just what the patterns of seven and eleven
    // equal runs look like, so candidates turn up nearly everywhere and have to be turned down
    // cheaply.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) image.At(x, y) = (x / 3 + y / 3) % 2 * 255;
    WorkAllowance allowance;
    EXPECT_THAT(FindAll(image, allowance), IsEmpty());
    EXPECT_GT(allowance.Left(), WorkAllowance().Left() / 3);
}

ZVFinder FinderAt(float x, float y) {
    // Seven modules of 4 make a square of 28 around the centre. Members not named keep their
    // defaults, so two such finders differ in place alone, and each case below alters one thing
    // more.
    return {.center = {x, y}, .moduleSize = 4, .corners = ZVRect{x - 14, y - 14, 28, 28}.Corners()};
}

TEST(Triplets, NeedThreeLikeFindersAtTheCornersOfAnEmptySquare) {
    const ZVFinder corner = FinderAt(0, 0);
    const ZVFinder right = FinderAt(100, 0);
    ZVFinder inverted = FinderAt(0, 100);
    inverted.darkCenter = false;
    ZVFinder coarse = FinderAt(0, 100);
    coarse.moduleSize = 9;
    // Finders of a symbol already read.
    ZVFinder disabled = FinderAt(0, 100);
    disabled.kind = FinderKind::kDisabled;
    ZVFinder disabledInside = FinderAt(50, 50);
    disabledInside.kind = FinderKind::kDisabled;
    const std::pair<std::vector<ZVFinder>, size_t> cases[] = {
        {{FinderAt(0, 169), right, corner}, 1},
        {{FinderAt(0, 171), right, corner}, 0},
        {{corner, right, FinderAt(25, 100)}, 0},  // not along the finders' sides
        {{corner, right, inverted}, 0},
        {{corner, right, coarse}, 0},
        {{corner, right, FinderAt(0, 100), FinderAt(100, 100)}, 0},
        {{corner, right, FinderAt(0, 100), FinderAt(150, 60)}, 1},
        {{corner, right, disabled}, 0},
        {{corner, right, FinderAt(0, 100), disabledInside}, 0},
    };
    for (const auto& [finders, count] : cases)
        EXPECT_THAT(GetQRFinderTriplets(finders), SizeIs(count))
            << finders[0].center.y << " " << finders.back().center.x;
}

// By their finders' places in the list, the lowest first, not by the corner's place.
TEST(Triplets, ComeInTheOrderOfTheirFindersInTheList) {
    // The triplet around (0, 0) uses places 0, 2 and 3, the one around (300, 0) places 1, 4 and 5.
    // Sorted by their corners, at 2 and 1, they would come the other way round.
    const std::vector finders{FinderAt(100, 0), FinderAt(300, 0), FinderAt(0, 0),
                              FinderAt(0, 100), FinderAt(400, 0), FinderAt(300, 100)};
    const auto triplets = GetQRFinderTriplets(finders);
    ASSERT_THAT(triplets, SizeIs(2));
    EXPECT_EQ(triplets[0].topLeft.center, (ZVPoint{0, 0}));
    EXPECT_EQ(triplets[1].topLeft.center, (ZVPoint{300, 0}));
}

TEST(TrackingPoints, RestoreALostTimingModuleAtEitherEnd) {
    for (const int lost : {-1, 10, 15, 22}) {
        Modules modules = Encode(BARCODE_QRCODE, "timing", {.option2 = 4});
        // Row 6 holds the timing pattern, which runs between the finders. Columns 10 and 22 lie
        // near its two ends, 15 inside, and -1 leaves the symbol whole for comparison.
        if (lost >= 0) modules.Flip(lost, 6);
        Scene scene(300, 300);
        const auto toImage =
            quadrilateralToQuadrilateral(ZVRect{-0.5f, -0.5f, 33, 33}.Corners(), scene.Place(modules, {.pitch = 6}));
        const auto points = GetTrackingPoints(scene.Photograph(), toImage(ZVPoint{3, 3}), toImage(ZVPoint{29, 3}),
                                              toImage(ZVPoint{3, 29}), 128, 19);
        ASSERT_THAT(points, testing::Optional(SizeIs(33))) << lost;
        for (int column = 0; column < 33; ++column)
            EXPECT_NEAR(inverseMatix(toImage)((*points)[column]).x, column, 0.2f);
    }
}

TEST(Boundary, IsFoundInEitherPolarityButNotBeyondTheGreyRange) {
    const Config config;
    for (const bool inverted : {false, true}) {
        Scene scene(300, 300);
        const ZVQuad outline = scene.Place(BARCODE_DATAMATRIX, Letters(30), {.pitch = 6, .degrees = 20});
        const ZVImage image = scene.Photograph({.inverted = inverted});
        // The region is the true outline, so what is tested here is the choice of polarity, not
        // the search for a place.
        const ZVRegion region{.corners = outline, .angle = -0.33f};
        const auto found = DetectBoundaries(config, image, region, 25, 128, Polarity::kEither);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->inverted, inverted);
        EXPECT_TRUE(found->aligned);
        ExpectCorners(found->boundary, outline, 2);
        // The threshold 384 lies above 255, the highest grey there is, so no edge can be crossed
        // in either polarity and the answer has to be empty.
        EXPECT_FALSE(DetectBoundaries(config, image, region, 25, 128 + 256, Polarity::kEither));
    }
}

// Probes kept from one threshold give at the next what new ones would, wherever they find the edge or fail to.
TEST(Boundary, AlignsAtEachThresholdAsNewProbesWould) {
    Scene scene(160, 160);
    const ZVQuad outline = scene.Place(BARCODE_DATAMATRIX, Letters(30), {.pitch = 5, .degrees = 20});
    const ZVImage image = scene.Photograph({.blur = 1.5f});
    int aligned = 0;
    for (const float margin : {3.f, 12.f}) {
        ZVQuad around;
        // Moves each corner out from the centre by a factor of 1.05 or 1.2. A corner 60 pixels
        // away moves by 3 or 12, the farther one putting the edge at a harder distance for the
        // probes.
        for (int k = 0; k < 4; ++k) around[k] = outline.Centre() + (outline[k] - outline.Centre()) * (1 + margin / 60);
        ProximityProbes kept(around, image);
        for (const int threshold : {128, 60, 200, 128}) {
            const Ink ink{image, threshold};
            const auto fresh = ProximityProbes(around, image).Align(ink);
            const auto again = kept.Align(ink);
            ASSERT_EQ(again.has_value(), fresh.has_value()) << margin << " " << threshold;
            // Both failing alike is a valid result, but has no corners to compare. The count after
            // the loops makes sure that at least six of the eight rounds did compare some.
            if (!fresh) continue;
            ++aligned;
            // The difference has to be exactly zero: the kept probes must repeat the calculation,
            // not merely come close.
            for (int k = 0; k < 4; ++k) EXPECT_EQ(Length((*again)[k] - (*fresh)[k]), 0) << margin << " " << k;
        }
    }
    EXPECT_GE(aligned, 6);
}

}  // namespace
}  // namespace NSZentrova::ZVCommon2D
