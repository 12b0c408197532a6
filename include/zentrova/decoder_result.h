#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zentrova/bitmap.h"
#include "zentrova/export.h"
#include "zentrova/geometry.h"

namespace NSZentrova {
struct BaseResult;
}

namespace ZentrovaCore {

/// A named part of a document, such as "picture" or "signature", in pixels of the decoded image.
class ZVLocation {
public:
    ZVLocation(const Quad& points, std::string locationName) : points_(points), name_(std::move(locationName)) {}

    [[nodiscard]] const Quad& getLocationPoints() const { return points_; }
    [[nodiscard]] const std::string& locationName() const { return name_; }
    void setLocationName(std::string name) { name_ = std::move(name); }

private:
    Quad points_;
    std::string name_;
};

/// A picture attached to a result: "thumbnail", "main" or the name of a location.
class ZVImageDescriptor {
public:
    ZVImageDescriptor(std::optional<Bitmap> image, std::string name)
        : image_(std::move(image)), name_(std::move(name)) {}

    [[nodiscard]] const std::optional<Bitmap>& image() const { return image_; }
    void setImage(std::optional<Bitmap> image) { image_ = std::move(image); }
    [[nodiscard]] const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

private:
    std::optional<Bitmap> image_;
    std::string name_;
};

/// One decoded symbol or document. Texts are valid UTF-8; points are in pixels of the decoded image.
class ZENTROVA_API ZVDecoderResult {
public:
    using Extras = std::map<std::string, std::string>;

    /// Fills everything from the engine's record.
    void setBaseResult(const NSZentrova::BaseResult& record);

    [[nodiscard]] int barcodeType() const { return barcodeType_; }
    void setBarcodeType(int type) { barcodeType_ = type; }

    [[nodiscard]] const std::string& barcodeTypeName() const { return barcodeTypeName_; }
    void setBarcodeTypeName(std::string name) { barcodeTypeName_ = std::move(name); }

    [[nodiscard]] const std::vector<std::uint8_t>& binaryData() const { return binaryData_; }
    void setBinaryData(std::vector<std::uint8_t> bytes) { binaryData_ = std::move(bytes); }

    /// None when the payload is not text.
    [[nodiscard]] const std::optional<std::string>& textualData() const { return textualData_; }
    void setTextualData(std::optional<std::string> text) { textualData_ = std::move(text); }

    /// For the application's own use; the libraries leave it unset.
    [[nodiscard]] const std::optional<std::string>& characterSet() const { return characterSet_; }
    void setCharacterSet(std::optional<std::string> name) { characterSet_ = std::move(name); }

    /// Parsed fields and flags, such as "formattedJSON" and "gs1".
    [[nodiscard]] const Extras& extra() const { return extra_; }
    void setExtra(Extras extra) { extra_ = std::move(extra); }
    [[nodiscard]] std::optional<std::string> getStringForKey(const std::string& key) const;
    [[nodiscard]] std::vector<std::string> getAllKeys() const;

    /// The locations that the extras named "location_..." describe, sorted by name without regard to case.
    [[nodiscard]] const std::vector<ZVLocation>& extraLocations() const { return extraLocations_; }
    void setExtraLocations(std::vector<ZVLocation> locations) { extraLocations_ = std::move(locations); }
    [[nodiscard]] std::vector<std::string> getLocationsNamesFromExtras() const;

    /// None without such an extra. A point that cannot be parsed is (0, 0).
    [[nodiscard]] std::optional<ZVLocation> getLocationFromExtras(const std::string& name) const;

    /// Set by the scanner library only.
    [[nodiscard]] const std::optional<std::vector<ZVImageDescriptor>>& images() const { return images_; }
    void setImages(std::optional<std::vector<ZVImageDescriptor>> images) { images_ = std::move(images); }

    [[nodiscard]] const Quad& getLocationPoints() const { return location_; }
    [[nodiscard]] int polygonPointCount() const { return static_cast<int>(polygon_.size()); }

    /// Both give (0, 0) for an index out of range.
    [[nodiscard]] Point locationAt(int index) const;
    [[nodiscard]] Point polygonPointAt(int index) const;

private:
    int barcodeType_ = 0;
    std::string barcodeTypeName_;
    std::vector<std::uint8_t> binaryData_;
    std::optional<std::string> textualData_;
    std::optional<std::string> characterSet_;
    Extras extra_;
    std::vector<ZVLocation> extraLocations_;
    std::optional<std::vector<ZVImageDescriptor>> images_;
    Quad location_;
    std::vector<Point> polygon_;
};

using Results = std::vector<ZVDecoderResult>;

}  // namespace ZentrovaCore
