#pragma once
// Crypto identifier (0x0021): a 32-byte identifier the device generates itself, read in
// two halves, and its regeneration on request.
//
//   function 0  -> identifier bytes 0-15 (a long answer is needed)
//   function 1  -> identifier bytes 16-31
//   function 2  regenerate ->
//
// Another program's regeneration (function 2 under its software id) becomes
// RegenDetect::onRegenerateIdentifier with that program's software id.

#include <vector>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature0021CryptoIdentifier {
 public:
  class RegenDetect {
   public:
    virtual ~RegenDetect() = default;
    virtual void onRegenerateIdentifier(unsigned int /*swid*/) {}
  };

  virtual ~IIFeature0021CryptoIdentifier() = default;
  // The 32 bytes; false leaves no valid identifier in the vector.
  virtual bool GetIdentifier(std::vector<unsigned char>& identifier) = 0;
  virtual bool RegenerateIdentifier() = 0;
};

class IFeature0021CryptoIdentifier : public IIFeature0021CryptoIdentifier,
                                     public Producer<IIFeature0021CryptoIdentifier::RegenDetect> {};

class Feature0021CryptoIdentifier : public Feature,
                                    public FeatureCreator<Feature0021CryptoIdentifier>,
                                    public IFeature0021CryptoIdentifier {
 public:
  static constexpr int kGetFirstHalf = 0;
  static constexpr int kGetSecondHalf = 1;
  static constexpr int kRegenerate = 2;

  using Feature::Feature;

  bool GetIdentifier(std::vector<unsigned char>& identifier) override;
  bool RegenerateIdentifier() override;

  void onUnexpectedResponse(unsigned function, unsigned swid, const std::vector<Byte>& payload) override;
};

VUROV_FEATURE_FORCE_INCLUSION(0021)

}  // namespace vurov
