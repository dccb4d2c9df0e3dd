#pragma once
// Brand constants of this build (the trading session sends the package id in
// its device-id update; the order dialog shows the account currency).

namespace tables {

inline constexpr char kAppPackageId[] = "com.tebo.global";
inline constexpr char kBrandName[] = "TEBO";
inline constexpr char kBrandCode[] = "zeva6";
inline constexpr char kAccountCurrency[] = "USD";

}  // namespace tables
