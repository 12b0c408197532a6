/*
 * Pins down how decoder types map to barcode types and how Config treats the types, length ranges
 * and options it is given. Some options belong to the whole process rather than to one Config, so
 * a test that changes one must put it back.
 */
#include "model/config.h"

#include <gmock/gmock.h>

#include <set>

namespace NSZentrova {
namespace {

using enum DecoderType;

TEST(Types, EveryDecoderIsListedOnceAndMapsToItsBarcodeType) {
    EXPECT_EQ(std::set(AllDecoderTypes().begin(), AllDecoderTypes().end()).size(), kDecoderTypeCount);
    for (const DecoderType type : AllDecoderTypes()) EXPECT_EQ(DecoderTypeOf(BarcodeTypeOf(type)), type);
    EXPECT_EQ(static_cast<int>(BarcodeTypeOf(kDatabar14)), 32);
    EXPECT_EQ(static_cast<int>(BarcodeTypeOf(kOCRText)), 43);
    EXPECT_EQ(DecoderTypeOf(BarcodeType::kMRZ), kIDDocument);
    EXPECT_EQ(TypeName(BarcodeType::kKIX), "PostNL KIX");
}

TEST(Config, EnablesExactlyTheKnownTypesGivenAndListsThemInOrder) {
    Config config;
    config.Enable(kEan8);
    // The call replaces what Enable set, so kEan8 is gone, and it drops 41 and -1. kMaxiCode is
    // listed before kQR although it was given after it.
    config.SetEnabledDecoders(std::array{kQR, DecoderType{41}, DecoderType{-1}, kMaxiCode});
    EXPECT_THAT(config.GetEnabledDecoders(), testing::ElementsAre(kMaxiCode, kQR));
}

TEST(Config, ChecksLengthRanges) {
    Config config;
    EXPECT_THROW(config.SetLengthRange(kQR, -1, 0), std::invalid_argument);
    EXPECT_THROW(config.SetLengthRange(kQR, 5, 3), std::invalid_argument);
    EXPECT_EQ(config.SetLengthRange(DecoderType{41}, 1, 2), Config::kRefused);
    // A maximum of 0 means no upper limit: 5 to 0 is accepted where 5 to 3 throws.
    EXPECT_EQ(config.SetLengthRange(kQR, 5, 0), Config::kAccepted);
    EXPECT_FALSE(config[kQR].AcceptsLength(4));
    EXPECT_TRUE(config[kQR].AcceptsLength(5000));
}

TEST(Config, OptionsAreProcessWideExceptLineSharpening) {
    Config first;
    const Config second;
    first.SetCustomOption("line_sharpening", 0);
    first.SetCustomOption("decoding_timeout_ms", 70);
    EXPECT_EQ(second.GetCustomOption("line_sharpening"), 1);
    EXPECT_EQ(second.GetCustomOption("decoding_timeout_ms"), 70);
    // Without this the shared timeout would still be 70 for tests that run later in the same
    // process.
    first.SetCustomOption("decoding_timeout_ms", 0);

    EXPECT_EQ(first.SetCustomOption("no_such_option", 1), Config::kRefused);
    for (const int tasks : {0, 65})
        EXPECT_EQ(Config::SetGlobalOption(GlobalOption::kMaximumProcessingTasks, tasks), Config::kRefused);
    EXPECT_EQ(Config::SetGlobalOption(GlobalOption{7}, 0), Config::kRefused);
    // The refused 0 and 65 have left the setting as it was.
    EXPECT_EQ(Config::GetGlobalOption(GlobalOption::kMaximumProcessingTasks), 2);
}

}  // namespace
}  // namespace NSZentrova
