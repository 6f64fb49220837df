#pragma once
// The errors of URL loading: domain NSURLErrorDomain with the platform's codes, the failing URL
// under NSURLErrorFailingURLStringErrorKey. An HTTP status is never an error.

#include "Foundation/NSError.h"

#include <memory>
#include <string>

namespace tessel {

inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* NSURLErrorFailingURLStringErrorKey = "NSErrorFailingURLStringKey";

enum : NSInteger {
    NSURLErrorUnknown = -1,
    NSURLErrorCancelled = -999,
    NSURLErrorBadURL = -1000,
    NSURLErrorTimedOut = -1001,
    NSURLErrorUnsupportedURL = -1002,
    NSURLErrorCannotFindHost = -1003,
    NSURLErrorCannotConnectToHost = -1004,
    NSURLErrorNetworkConnectionLost = -1005,
    NSURLErrorHTTPTooManyRedirects = -1007,
    NSURLErrorBadServerResponse = -1011,
    NSURLErrorDataLengthExceedsMaximum = -1103,
    NSURLErrorSecureConnectionFailed = -1200,
    NSURLErrorServerCertificateUntrusted = -1202,
};

std::shared_ptr<NSError> NSURLErrorMake(NSInteger code, const std::string& failingURL, const std::string& description);

}  // namespace tessel
