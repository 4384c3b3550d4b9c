#pragma once
// What the curl module exports: one function that makes the transfer engine.
#include <memory>

#include "commands/device/WebTransfers.h"

namespace commands {

// Null in out when libcurl cannot be started.
using CurlTransfersFunction = void(const WebLimits& limits, std::unique_ptr<WebTransfers>& out);

inline constexpr const char* kCurlModuleFile = "libkova_curl.so";
inline constexpr const char* kCurlTransfersSymbol = "kova_curl_transfers_1";

}  // namespace commands
