#pragma once
// The parameters that identify the client in every request to the analytics host
// (Upload::addParameterData, Upload::jsonval in EventUpload.h), and the query text made of
// them.

#include <string>

#include <nlohmann/json.hpp>

namespace uls {

inline constexpr const char* kCidPid = "123";

// The members of `parameters` in ascending byte order of their names, each whose parameter
// text is not empty as name=value, joined with "&"; names and values percent-encoded (ASCII
// letters, digits and "-._~" kept).
std::string queryText(const nlohmann::json& parameters);

// A campaign text "a=1 b=2" as query pairs "a=1&b=2": split at blanks, each pair at its
// first "=", both halves percent-encoded.
std::string campaignQueryText(const std::string& campaignText);

}  // namespace uls
