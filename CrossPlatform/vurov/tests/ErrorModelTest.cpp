#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

std::string demangled(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 ? name.get() : type.name();
}

// Every code with its name, as the library's documentation lists them.
const char* const kNames[107] = {
    "Success", "Failure", "CommandResponseTooShort", "CouldNotOpenDevice", "NoResponse",
    "NotConnected", "CannotOpenHandleToDevice", "InvalidDeviceHandle", "Vxr10Success",
    "Vxr10InvalidSubid", "Vxr10InvalidAddress", "Vxr10InvalidValue", "Vxr10ConnectFail",
    "Vxr10TooManyDevices", "Vxr10AlreadyExists", "Vxr10Busy", "Vxr10UnknownDevice",
    "Vxr10ResourceError", "Vxr10RequestUnavailable", "Vxr10InvalidParamValue", "Vxr10WrongPinCode",
    "Vxr10UnknownError", "NotVxr20", "PingDidNotMatch", "NoFeatureSetFeature",
    "WriteExceedsCollectionSize", "CannotPerformBlockingWriteOnReadThread",
    "CannotPerformWriteWithoutReadThreadRunning", "DeviceRemoved", "NameTruncated",
    "FeatureNotPresent", "DynamicLinkError", "DevicePathEmpty", "FailedToOpenDevice",
    "CannotGetHidAttributes", "CannotGetPreparsedData", "CannotGetHidCaps", "NonVendorUsagePage",
    "NotVextorUsageCode", "WriteTimeout", "WriteError", "FailedToCreateWindow", "Win32PnPFailure",
    "WrongType", "Vxr20NoError", "Vxr20Unknown", "Vxr20InvalidArgument", "Vxr20OutOfRange",
    "Vxr20HwError", "Vxr20NotAllowed", "Vxr20InvalidFeatureIndex", "Vxr20InvalidFunctionId",
    "Vxr20Busy", "Vxr20Unsupported", "Vxr20UnknownError", "Abandoned", "CommandResponseInvalid",
    "NoMoreItems", "NoCapability", "WrongSize", "InvalidGroupHandle", "SpuriousWriteError",
    "UnexpectedException", "FailedToRegisterDeviceNotification", "IgnoringBluetoothDevice",
    "TavrinFakeArrivalMismatch", "DataAlreadyInUse", "FwVersionChanged", "SwidConflict",
    "CannotGetHidLinkCollectionNodes", "NotCorvaneVendorId", "WriteTooShort", "ShuttingDown",
    "NoBluetoothRadio", "CannotGetBluetoothDeviceInfo", "FileHandleClosed", "InvalidConfigItem",
    "TavrinMaxRetryAttempts", "NotActive", "RequestCancelled", "InternalTooEarly", "NullRequest",
    "RequestAlreadyContinued", "CaptureExpired", "CookieMismatch", "NotConfigured",
    "NoRunLoopDelivery", "UnexpectedResponse", "Exception", "JobQueueStopped", "BrokenPromise",
    "InvalidExecutor", "PellppNoError", "PellppInvalidFeature", "PellppInvalidFunctionId",
    "PellppInvalidSize", "PellppInvalidSwid", "PellppInvalidParam", "PellppTimeout",
    "PellppLowResource", "PellppNotConnected", "PellppBusy", "PellppNotAvailable", "PellppFailed",
    "PellppMalformed", "PellppNotAuthorized", "PellppUnknownError",
};

TEST(ErrorCodeTest, EveryCodePrintsItsName) {
  for (int value = 0; value < 107; ++value) {
    ErrorCode code = static_cast<ErrorCode>(value);
    EXPECT_STREQ(error_code_name(code), kNames[value]) << value;
    std::ostringstream os;
    os << code;
    EXPECT_EQ(os.str(), kNames[value]);
  }
  for (int value : {107, -1, 1000}) {
    EXPECT_STREQ(error_code_name(static_cast<ErrorCode>(value)), "Unknown") << value;
  }
  EXPECT_STREQ(error_code_name(ErrorCode::NotCorvaneVendorId), "NotCorvaneVendorId");
}

// Each wire error number of a family's error report, with the code it stands for.
struct FamilyCase {
  const char* family;
  ErrorCode (*decode)(unsigned);
  unsigned first_code;  // code of wire error 0
  unsigned numbered;    // wire errors 0 .. numbered-1 map one to one
  ErrorCode beyond;     // every other wire error (except the listed exception)
};

TEST(ErrorCodeTest, WireErrorFamilies) {
  const FamilyCase families[] = {
      {"Vextor 1.0", &vxr10_error_code, 8, 13, ErrorCode::Vxr10UnknownError},
      {"Vextor 2.0", &vxr20_error_code, 44, 10, ErrorCode::Vxr20UnknownError},
      {"Pellar++", &pellpp_error_code, 92, 13, ErrorCode::PellppUnknownError},
  };
  for (const auto& f : families) {
    for (unsigned e = 0; e < 256; ++e) {
      ErrorCode expected = e < f.numbered ? static_cast<ErrorCode>(f.first_code + e) : f.beyond;
      if (f.decode == &pellpp_error_code && e == 14) expected = ErrorCode::PellppNotAuthorized;
      EXPECT_EQ(f.decode(e), expected) << f.family << " wire error " << e;
      EXPECT_NE(f.decode(e), ErrorCode::Success);
    }
  }
  EXPECT_EQ(pellpp_error_code(13), ErrorCode::PellppUnknownError);
  EXPECT_EQ(vxr10_error_code(12), ErrorCode::Vxr10WrongPinCode);
  EXPECT_EQ(vxr20_error_code(9), ErrorCode::Vxr20Unsupported);
}

TEST(VurovExceptionTest, Messages) {
  const struct {
    ErrorCode code;
    const char* text;
    unsigned long sys;
    const char* message;
  } table[] = {
      {ErrorCode::NoResponse, nullptr, 0, "VurovExceptionNoResponse"},
      {ErrorCode::NoResponse, "no answer", 0, "VurovExceptionNoResponse, no answer"},
      {ErrorCode::NoResponse, nullptr, 5, "VurovExceptionNoResponse, sys 5"},
      {ErrorCode::Failure, "unexpected executor_errc value", 7,
       "VurovExceptionFailure, unexpected executor_errc value, sys 7"},
  };
  for (const auto& c : table) {
    EXPECT_STREQ(VurovException(c.code, c.text, c.sys).what(), c.message);
  }
}

TEST(VurovExceptionTest, FactoryBuildsTheTypedClassOfEveryCode) {
  for (int value = 1; value < 107; ++value) {
    ErrorCode code = static_cast<ErrorCode>(value);
    std::exception_ptr created = VurovExceptionFactory::create(ErrorStatus(code, "t", 9));
    try {
      std::rethrow_exception(created);
    } catch (const VurovException& e) {
      EXPECT_EQ(demangled(typeid(e)), std::string("vurov::VurovException") + kNames[value]);
      EXPECT_EQ(e.status().code(), code);
      EXPECT_STREQ(e.status().str(), "t");
      EXPECT_EQ(e.status().sys(), 9u);
    }
  }
}

TEST(VurovExceptionTest, FactoryDropsTheHeldExceptionOfATypedStatus) {
  try {
    std::rethrow_exception(VurovExceptionFactory::create(
        ErrorStatus(ErrorCode::Failure, nullptr, 0,
                    std::make_exception_ptr(VurovExceptionVxr20InvalidArgument(nullptr, 2)))));
  } catch (const VurovExceptionVxr20InvalidArgument& e) {
    EXPECT_EQ(e.status().code(), ErrorCode::Vxr20InvalidArgument);
    EXPECT_FALSE(e.status().held_exception());
  }
}

TEST(VurovExceptionTest, FactoryKeepsSuccessAndUnknownCodesPlain) {
  try {
    std::rethrow_exception(VurovExceptionFactory::create(ErrorStatus(ErrorCode::Success)));
  } catch (const VurovException& e) {
    EXPECT_EQ(typeid(e), typeid(VurovException));
    EXPECT_STREQ(e.what(), "VurovExceptionSuccess");
  }
  try {
    std::rethrow_exception(VurovExceptionFactory::create(ErrorStatus(static_cast<ErrorCode>(200))));
  } catch (const VurovException& e) {
    EXPECT_EQ(typeid(e), typeid(VurovException));
    EXPECT_STREQ(e.what(), "VurovExceptionUnknown");
  }
}

TEST(ErrorStatusTest, WhatAndExtractOfPlainStatuses) {
  ErrorStatus plain(ErrorCode::NoResponse);
  EXPECT_EQ(plain.what(), "NoResponse");
  EXPECT_FALSE(plain.extract());
  EXPECT_EQ(errcode, ErrorCode::NoResponse);
  EXPECT_TRUE(ErrorStatus().extract());
  EXPECT_EQ(errcode, ErrorCode::Success);
  EXPECT_EQ(errstring(), "Success");
}

TEST(ErrorStatusTest, HeldExceptionsDecideCodeTextAndSystemCode) {
  ErrorStatus from_vurov(ErrorCode::Failure, nullptr, 0,
                         std::make_exception_ptr(VurovExceptionNotConnected("gone", 3)));
  EXPECT_EQ(from_vurov.code(), ErrorCode::NotConnected);
  EXPECT_STREQ(from_vurov.str(), "gone");
  EXPECT_EQ(from_vurov.sys(), 3u);
  EXPECT_EQ(from_vurov.what(), "VurovExceptionNotConnected, gone, sys 3");
  EXPECT_FALSE(from_vurov.extract());
  EXPECT_EQ(errcode, ErrorCode::NotConnected);

  ErrorStatus success_held(ErrorCode::Failure, nullptr, 0,
                           std::make_exception_ptr(VurovException(ErrorCode::Success)));
  EXPECT_FALSE(success_held.extract());
  EXPECT_EQ(errcode, ErrorCode::Success);

  const std::pair<executor_errc, ErrorCode> executor_errors[] = {
      {executor_errc::capture_expired, ErrorCode::CaptureExpired},
      {executor_errc::invalid_executor, ErrorCode::InvalidExecutor},
      {executor_errc::job_queue_stopped, ErrorCode::JobQueueStopped},
  };
  for (const auto& [errc, code] : executor_errors) {
    ErrorStatus held(ErrorCode::Failure, nullptr, 0, std::make_exception_ptr(executor_error(errc)));
    EXPECT_EQ(held.code(), code);
    EXPECT_FALSE(held.de_except().held_exception());
  }

  ErrorStatus foreign(ErrorCode::Failure, nullptr, 0, std::make_exception_ptr(42));
  EXPECT_THROW(foreign.code(), int);
  EXPECT_THROW(foreign.what(), int);
  ErrorStatus standard(ErrorCode::Failure, nullptr, 0,
                       std::make_exception_ptr(std::logic_error("plain")));
  EXPECT_EQ(standard.what(), "plain");
  EXPECT_THROW(standard.code(), std::logic_error);
}

TEST(ErrorStatusTest, ExecutorErrorExtraction) {
  const struct {
    int value;
    ErrorCode code;
    const char* text;
    uint64_t sys;
  } table[] = {
      {1, ErrorCode::CaptureExpired, nullptr, 0},
      {2, ErrorCode::InvalidExecutor, nullptr, 0},
      {3, ErrorCode::JobQueueStopped, nullptr, 0},
      {7, ErrorCode::Failure, "unexpected executor_errc value", 7},
  };
  for (const auto& c : table) {
    VurovException::extract(executor_error(static_cast<executor_errc>(c.value)));
    EXPECT_EQ(errcode, c.code) << c.value;
    EXPECT_EQ(errcode_str == nullptr, c.text == nullptr);
    if (c.text) {
      EXPECT_STREQ(errcode_str, c.text);
    }
    EXPECT_EQ(errcode_sys, c.sys);
  }
}

TEST(ErrorStatusTest, CaptureCarriesTheLastError) {
  errcode = ErrorCode::WriteError;
  errcode_str = "write failed";
  errcode_sys = 12;
  VurovException captured = VurovException::capture();
  EXPECT_STREQ(captured.what(), "VurovExceptionWriteError, write failed, sys 12");
  clear_last_error();
  EXPECT_FALSE(captured.extract());
  EXPECT_EQ(errcode, ErrorCode::WriteError);
  EXPECT_EQ(errstring(), "WriteError, write failed, sys 12");
}

TEST(ErrorStatusTest, LastErrorIsPerThread) {
  errcode = ErrorCode::Failure;
  std::string fresh;
  std::thread other([&] { fresh = errstring(); });
  other.join();
  EXPECT_EQ(fresh, "Success");
  EXPECT_EQ(errcode, ErrorCode::Failure);
  clear_last_error();
}

}  // namespace
}  // namespace vurov
