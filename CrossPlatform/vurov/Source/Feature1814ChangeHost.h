#pragma once
// Change host (0x1814): the device's host slots, the slot in use, switching to another
// slot, and one cookie byte per slot that software may read and write. A cookie written
// through this object is published as CookieChange; the device's own notifications of the
// feature reach only the generic feature-report subscribers.
//
//   function 0  GetHostInfo         -> host count, current host, flags
//   function 1  SetCurrentHost(host)   (optionally without waiting for an answer)
//   function 2  GetCookies          -> one cookie per payload byte
//   function 3  SetCookie(host, cookie)

#include <memory>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature1814ChangeHost {
 public:
  class CookieChange {
   public:
    virtual ~CookieChange() = default;
    virtual void onCookieChange(std::shared_ptr<IDevice> /*device*/, short /*hostIndex*/, short /*cookie*/) {}
  };

  virtual ~IIFeature1814ChangeHost() = default;
  virtual bool GetHostInfo(short* nbHost, short* currHost, short* flags) = 0;
  virtual bool SetCurrentHost(short host, bool waitReply) = 0;
  // `count`: the capacity of `cookies` on entry, the number written on a true return.
  virtual bool GetCookies(short* count, short* cookies) = 0;
  virtual bool SetCookie(short host, short cookie) = 0;
};

class IFeature1814ChangeHost : public IIFeature1814ChangeHost,
                               public Producer<IIFeature1814ChangeHost::CookieChange> {};

class Feature1814ChangeHost : public Feature,
                              public FeatureCreator<Feature1814ChangeHost>,
                              public IFeature1814ChangeHost {
 public:
  static constexpr int kGetHostInfo = 0;
  static constexpr int kSetCurrentHost = 1;
  static constexpr int kGetCookies = 2;
  static constexpr int kSetCookie = 3;

  using Feature::Feature;

  bool GetHostInfo(short* nbHost, short* currHost, short* flags) override;
  bool SetCurrentHost(short host, bool waitReply) override;
  bool GetCookies(short* count, short* cookies) override;
  bool SetCookie(short host, short cookie) override;
};

VUROV_FEATURE_FORCE_INCLUSION(1814)

}  // namespace vurov
