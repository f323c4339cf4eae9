#pragma once
// The suite's web site, shared by every program that links to it.

namespace nv::suite {

// Where the product pages live; the host is ours and kept only here.
inline constexpr char kProductSite[] = "https://www.norvane.example";

}  // namespace nv::suite
