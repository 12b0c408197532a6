/*
 * Reads and writes the settings of one decoder inside the Config that its handles share. Apart
 * from typeName, each call locks that Config through state().Lock(), and the temporary Access
 * keeps the lock until the full expression ends, so a getter has copied its value out by then.
 * decoderType() runs with the lock already held and the mutex is not recursive: it must not lock,
 * and no expression may call Lock() twice.
 */
#include "zentrova/specific_config.h"

#include "api/shared_config.h"

namespace ZentrovaCore {

using NSZentrova::DecoderType;

std::string SpecificConfig::typeName() const { return NSZentrova::Config::GetTypeName(DecoderType{decoderType()}); }

int SpecificConfig::expectedCount() const { return state().Lock()[decoderType()].expectedCount; }
void SpecificConfig::setExpectedCount(int count) {
    state().Lock()->SetExpectedCount(DecoderType{decoderType()}, count);
}

// Each limit is read under a lock of its own, so the two match only if no change of the range
// comes between the calls.
int SpecificConfig::minimumLength() const { return state().Lock()[decoderType()].minimumLength; }
int SpecificConfig::maximumLength() const { return state().Lock()[decoderType()].maximumLength; }

int SpecificConfig::setLengthRangeWithMinimum(int minimum, int maximum) {
    return state().Lock()->SetLengthRange(DecoderType{decoderType()}, minimum, maximum);
}

bool SpecificConfig::enabled() const { return state().Lock()[decoderType()].enabled; }
void SpecificConfig::setEnabled(bool enabled) { state().Lock()[decoderType()].enabled = enabled; }

int ChecksumConfig::checksum() const { return state().Lock()[decoderType()].checksum; }
void ChecksumConfig::setChecksum(int checksum) { state().Lock()[decoderType()].checksum = checksum; }

int DpmConfig::dpmMode() const { return state().Lock()[decoderType()].dpmMode; }
void DpmConfig::setDpmMode(int mode) { state().Lock()[decoderType()].dpmMode = mode; }

bool QRConfig::multiPartMerge() const { return state().Lock()[decoderType()].multiPartMerge; }
void QRConfig::setMultiPartMerge(bool merge) { state().Lock()[decoderType()].multiPartMerge = merge; }

bool UpcEConfig::expandToUPCA() const { return state().Lock()[decoderType()].expandToUPCA; }
void UpcEConfig::setExpandToUPCA(bool expand) { state().Lock()[decoderType()].expandToUPCA = expand; }

int IDDocumentConfig::masterChecksum() const { return state().Lock()[decoderType()].masterChecksum; }
void IDDocumentConfig::setMasterChecksum(int checksum) { state().Lock()[decoderType()].masterChecksum = checksum; }

}  // namespace ZentrovaCore
